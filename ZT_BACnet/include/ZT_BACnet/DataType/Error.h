//
// Error.h
//
// A BACnet error class and code held as a value.
//

#ifndef ZT_BACnet_DataType_Error_INCLUDED
#define ZT_BACnet_DataType_Error_INCLUDED

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetComplex.h"

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class Error: public BACnetComplex
	/// The Error production as a value: what a ReadPropertyMultiple acknowledgement answers in place of
	/// the value of a property that could not be read. It has no wire codec of its own; the service
	/// records read errors through the stack's read-access records.
{
public:
	Error();
		/// Creates the default error (no error).

	Error(BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode);
		/// Creates an error of the class and code.

	explicit Error(const DataError& error);
		/// Creates a copy of the error.

	Error(const DataApplicationValue& first, const DataApplicationValue** next);
		/// The default error: no value of the chain is taken and nothing is reported in *next.

	~Error() override;

	const DataError& getError() const;
		/// The class and code.

	int encode(unsigned char* buffer) const override;
	int encodeContext(unsigned char* buffer, unsigned char tagNumber) override;
	int decode(const unsigned char* buffer, unsigned int length) override;
	int decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber) override;
		/// Not available: each returns -1 and touches nothing.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_ERROR.

private:
	DataError _error;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_Error_INCLUDED
