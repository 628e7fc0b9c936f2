//
// KemObjectMultiStateValue.h
//
// A Multi-state Value (object type 19).
//

#ifndef ZT_BACnetServer_KemObjectMultiStateValue_INCLUDED
#define ZT_BACnetServer_KemObjectMultiStateValue_INCLUDED

#include "Objects/KemObjectValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectMultiStateValue: public KemObjectValue
	/// A Multi-state Value (object type 19); commands are Unsigned states from 1 to Number_Of_States.
{
public:
	KemObjectMultiStateValue(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_MULTI_STATE_VALUE.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectMultiStateValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectMultiStateValue_INCLUDED
