//
// KemObjectValue.h
//
// The base of the served value objects.
//

#ifndef ZT_BACnetServer_KemObjectValue_INCLUDED
#define ZT_BACnetServer_KemObjectValue_INCLUDED

#include "Objects/KemObjectOutput.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectValue: public KemObjectOutput
	/// A value object: commanded like an output when commandable; otherwise its Present_Value is
	/// read like an input's and written only while Out_Of_Service is TRUE.
{
public:
	KemObjectValue(int idBnDeviceObject, int instance);

	int descReadProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out,
		std::string* text = nullptr) override;

	bool descWriteProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info,
		const ZT::BACnet::ValueContainer& value) override;

	bool decoupledWhileOutOfService() const override;
		/// False: a value object has no physical point to leave; its port stays its source.

protected:
	~KemObjectValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectValue_INCLUDED
