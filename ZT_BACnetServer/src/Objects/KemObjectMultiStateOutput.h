//
// KemObjectMultiStateOutput.h
//
// A Multi-state Output (object type 14).
//

#ifndef ZT_BACnetServer_KemObjectMultiStateOutput_INCLUDED
#define ZT_BACnetServer_KemObjectMultiStateOutput_INCLUDED

#include "Objects/KemObjectOutput.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectMultiStateOutput: public KemObjectOutput
	/// A Multi-state Output (object type 14); commands are Unsigned states from 1 to Number_Of_States.
{
public:
	KemObjectMultiStateOutput(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_MULTI_STATE_OUTPUT.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectMultiStateOutput() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectMultiStateOutput_INCLUDED
