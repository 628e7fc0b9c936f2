//
// Definitions.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/Definitions.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Creates and destroys the set of definitions with the default handling of its members.
Definitions::Definitions() = default;

Definitions::~Definitions() = default;

} } } // namespace ZT::TovakWeb::BACnetWS
