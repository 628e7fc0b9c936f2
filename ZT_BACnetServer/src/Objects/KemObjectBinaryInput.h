//
// KemObjectBinaryInput.h
//
// A Binary Input (object type 3): debounced port values and Polarity.
//

#ifndef ZT_BACnetServer_KemObjectBinaryInput_INCLUDED
#define ZT_BACnetServer_KemObjectBinaryInput_INCLUDED

#include "Objects/KemObjectInput.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectBinaryInput: public KemObjectInput
	/// A Binary Input (object type 3): debounced port values and Polarity.
{
public:
	KemObjectBinaryInput(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_BINARY_INPUT.

	void debounced(int propertyId, const ZT::Peripherals::DataPortValue& value) override;
		/// A debounced port value of Present_Value: its lowest bit, as Enumerated.

	bool applyPolarityIfPresent(DataApplicationValue& value) const override;
		/// The base's applyPolarity().

protected:
	~KemObjectBinaryInput() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectBinaryInput_INCLUDED
