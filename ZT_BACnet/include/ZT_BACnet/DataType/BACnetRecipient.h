//
// BACnetRecipient.h
//
// The device or address a notification or a time synchronisation goes to.
//

#ifndef ZT_BACnet_DataType_BACnetRecipient_INCLUDED
#define ZT_BACnet_DataType_BACnetRecipient_INCLUDED

#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <string>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetRecipient: public BACnetComplex
	/// BACnetRecipient: the choice of device [0] (an object identifier) or address [1] (a BACnetAddress),
	/// as recipient lists of notifications and time synchronisation hold them.
{
public:
	enum Choice
		/// Which member the recipient holds.
	{
		CHOICE_DEVICE = 0,
		CHOICE_ADDRESS = 1,
		CHOICE_NONE = 2 ///< Neither: encodes as nothing.
	};

	BACnetRecipient();
		/// Creates a recipient that is neither (device 0, the empty address).

	explicit BACnetRecipient(const ObjectIdentifier& device);
		/// Creates the recipient device.

	explicit BACnetRecipient(const BACnetAddress& address);
		/// Creates the recipient address.

	BACnetRecipient(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Recipients are not built from chains of decoded values: always throws
		/// Poco::NotImplementedException.

	~BACnetRecipient() override;

	int getChoice() const;
		/// CHOICE_DEVICE, CHOICE_ADDRESS or CHOICE_NONE.

	const ObjectIdentifier& getDevice() const;
		/// The device (meaningful for CHOICE_DEVICE).

	const BACnetAddress& getAddress() const;
		/// The address (meaningful for CHOICE_ADDRESS).

	int encode(unsigned char* buffer) const override;
		/// Writes the device under context tag 0, or the address between opening and closing tag 1;
		/// nothing (0) for CHOICE_NONE.

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Reads a device under context tag 0 or an address between opening and closing tag 1. Returns 0
		/// and leaves the recipient as it was when neither starts the buffer; the negative result of the
		/// member's decoding when it fails.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Writes a Choice of that name holding the ObjectIdentifier "device" for a device recipient, else
		/// the address's Sequence "address".

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_RECIPIENT.

private:
	int _choice;
	ObjectIdentifier _device;
	BACnetAddress _address;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetRecipient_INCLUDED
