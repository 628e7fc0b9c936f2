//
// AppBase.cpp
//

#include "ZT_BACnetApps/AppBase.h"

namespace ZT {
namespace BACnet {
namespace App {

AppManager* AppBase::_pAppManager = nullptr;

} } } // namespace ZT::BACnet::App
