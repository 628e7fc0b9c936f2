//
// KemObjectBinaryOutput.h
//
// A Binary Output (object type 4).
//

#ifndef ZT_BACnetServer_KemObjectBinaryOutput_INCLUDED
#define ZT_BACnetServer_KemObjectBinaryOutput_INCLUDED

#include "Objects/KemObjectOutput.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectBinaryOutput: public KemObjectOutput
	/// A Binary Output (object type 4); commands are Enumerated 0 (inactive) or 1 (active); Polarity
	/// applies on the way to the port.
{
public:
	KemObjectBinaryOutput(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_BINARY_OUTPUT.

	bool descValidateValue(const DataApplicationValue& value) const override;

	bool applyPolarityIfPresent(DataApplicationValue& value) const override;
		/// The base's applyPolarity().

protected:
	~KemObjectBinaryOutput() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectBinaryOutput_INCLUDED
