//
// KemObjectMultiStateInput.h
//
// A Multi-state Input (object type 13).
//

#ifndef ZT_BACnetServer_KemObjectMultiStateInput_INCLUDED
#define ZT_BACnetServer_KemObjectMultiStateInput_INCLUDED

#include "Objects/KemObjectInput.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectMultiStateInput: public KemObjectInput
	/// A Multi-state Input (object type 13).
{
public:
	KemObjectMultiStateInput(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_MULTI_STATE_INPUT.

protected:
	~KemObjectMultiStateInput() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectMultiStateInput_INCLUDED
