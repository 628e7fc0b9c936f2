//
// KemObjectBinaryValue.h
//
// A Binary Value (object type 5).
//

#ifndef ZT_BACnetServer_KemObjectBinaryValue_INCLUDED
#define ZT_BACnetServer_KemObjectBinaryValue_INCLUDED

#include "Objects/KemObjectValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectBinaryValue: public KemObjectValue
	/// A Binary Value (object type 5); commands are Enumerated 0 (inactive) or 1 (active).
{
public:
	KemObjectBinaryValue(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_BINARY_VALUE.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectBinaryValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectBinaryValue_INCLUDED
