//
// KemObjectInput.h
//
// The base of the served input objects.
//

#ifndef ZT_BACnetServer_KemObjectInput_INCLUDED
#define ZT_BACnetServer_KemObjectInput_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectInput: public KemObject
	/// An input object: its Present_Value is read from the bound port (or is the kept present
	/// value); it is never commanded.
{
public:
	KemObjectInput(int idBnDeviceObject, int instance);

	int descReadProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out,
		std::string* text = nullptr) override;
		/// Present_Value through readPropertyPresentValue(), or out of service the value written to the
		/// object; everything else through the base.

	bool descWriteProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info,
		const ZT::BACnet::ValueContainer& value) override;
		/// Present_Value while out of service: stored as the object's value, reported to COV subscribers;
		/// everything else through the base.

	bool decoupledWhileOutOfService() const override;
		/// True: out of service, Present_Value does not follow the port.

protected:
	~KemObjectInput() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectInput_INCLUDED
