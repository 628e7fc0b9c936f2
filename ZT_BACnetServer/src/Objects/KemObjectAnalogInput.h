//
// KemObjectAnalogInput.h
//
// An Analog Input (object type 0).
//

#ifndef ZT_BACnetServer_KemObjectAnalogInput_INCLUDED
#define ZT_BACnetServer_KemObjectAnalogInput_INCLUDED

#include "Objects/KemObjectInput.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectAnalogInput: public KemObjectInput
	/// An Analog Input (object type 0).
{
public:
	KemObjectAnalogInput(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_ANALOG_INPUT.

protected:
	~KemObjectAnalogInput() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectAnalogInput_INCLUDED
