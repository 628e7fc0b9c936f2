//
// KemObjectCharacterStringValue.h
//
// A CharacterString Value (object type 40).
//

#ifndef ZT_BACnetServer_KemObjectCharacterStringValue_INCLUDED
#define ZT_BACnetServer_KemObjectCharacterStringValue_INCLUDED

#include "Objects/KemObjectValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectCharacterStringValue: public KemObjectValue
	/// A CharacterString Value (object type 40); commands are character strings, an empty one
	/// relinquishes.
{
public:
	KemObjectCharacterStringValue(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_CHARACTERSTRING_VALUE.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectCharacterStringValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectCharacterStringValue_INCLUDED
