//
// BACnetAddressBinding.h
//
// A device identifier with the address the device is reached at.
//

#ifndef ZT_BACnet_DataType_BACnetAddressBinding_INCLUDED
#define ZT_BACnet_DataType_BACnetAddressBinding_INCLUDED

#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <string>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetAddressBinding: public BACnetComplex
	/// BACnetAddressBinding: device-identifier and device-address, as a device's address-binding list
	/// holds them. It is read from chains of decoded values or from its encoding and shown in its readable
	/// form.
{
public:
	BACnetAddressBinding();
		/// Creates the binding of identifier 0 to the empty address.

	BACnetAddressBinding(const ObjectIdentifier& device, const BACnetAddress& address);
		/// Creates the binding of device to address.

	BACnetAddressBinding(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Builds the binding from a chain of decoded values: the device identifier from the first value (a
		/// Poco assertion failure when it is none), the address from the values after it (the empty address
		/// when the chain ends after the identifier). Stores the first value not taken in *next when next
		/// is not null.

	~BACnetAddressBinding() override;

	int encode(unsigned char* buffer) const override;
		/// Writes the application-tagged device identifier, then the address (BACnetAddress::encode()).

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Reads what encode() writes; -1 without a device identifier, the address's negative result for
		/// no address. The binding is changed only when both were read.

	using BACnetComplex::getString;

	std::string& getString(std::string& text, bool readable) const;
		/// Makes text the device identifier's text form, ", " and the address's readable form:
		/// 8,1234, 0:192.168.1.10:47808. The flag is handed to the address. Returns text.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_ADDRESS_BINDING.

private:
	ObjectIdentifier _deviceIdentifier;
	BACnetAddress _address;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetAddressBinding_INCLUDED
