//
// BACnetComplex.h
//
// The base of the constructed BACnet data types.
//

#ifndef ZT_BACnet_DataType_BACnetComplex_INCLUDED
#define ZT_BACnet_DataType_BACnetComplex_INCLUDED

#include "ZT_BACnet/BACnetDataType.h"

#include <string>

namespace ZT {
namespace BACnet {

namespace WS {
class MarkupFactory;
}

namespace DataType {

class BACnetComplex
	/// A constructed BACnet value (date-time, reference, log record, address, ...): a plain copyable value
	/// that encodes and decodes its ASHRAE 135 production through the stack's codec functions, has a text
	/// form (by default the hexadecimal octets of its encoding, as stored in the configuration database)
	/// and writes itself as CSML markup.
	///
	/// Codec results are lengths in octets, negative on failure; codec failures are never thrown.
{
public:
	/// The largest encoding a constructed value may have: one APDU.
	static constexpr unsigned int MAX_ENCODING = 1476;

	virtual ~BACnetComplex();

	virtual int encode(unsigned char* buffer) const = 0;
		/// Writes the production, without an enclosing tag, at buffer (which has room for MAX_ENCODING
		/// octets). Returns the number of octets written, negative on failure.

	virtual int encodeContext(unsigned char* buffer, unsigned char tagNumber);
		/// Writes the production between an opening and a closing context tag of that number. A null
		/// buffer gives 0 and writes nothing. Returns the number of octets written, negative on failure.

	virtual int decode(const unsigned char* buffer, unsigned int length) = 0;
		/// Reads the production from the length octets at buffer. Returns the number of octets consumed,
		/// negative on failure (-1 in general); a failed decode may have changed members already.

	virtual int decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber);
		/// Reads the production between an opening and a closing context tag of that number. Returns the
		/// number of octets consumed (tags included), -1 on failure.

	virtual std::string& getString(std::string& text) const;
		/// Makes text the lower-case hexadecimal form of the encoding, empty when encoding fails, and
		/// returns it.

	virtual bool setString(const std::string& text);
		/// Sets the value from its hexadecimal text form, tried as the bare production and then as one
		/// wrapped in the context tag its first octet names. False for an empty text, text that is not
		/// hexadecimal or octets that do not decode.

	virtual void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const;
		/// Writes the value as one CSML element of that name; by default a closed Any element with the
		/// error text "Not implemented".

	virtual BACnetDataType getBACnetDataType() const = 0;
		/// The data-type code of the type.

protected:
	BACnetComplex() = default;
	BACnetComplex(const BACnetComplex&) = default;
	BACnetComplex& operator = (const BACnetComplex&) = default;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetComplex_INCLUDED
