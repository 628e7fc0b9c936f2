//
// DataError.h
//
// The outcome of a failed BACnet request: an Error PDU's class and code, or a Reject or Abort reason.
//

#ifndef ZT_BACnet_DataError_INCLUDED
#define ZT_BACnet_DataError_INCLUDED

#include <bacnet-stack/enums.h>

#include <string>

namespace ZT {
namespace BACnet {

namespace WS {
class MarkupFactory;
}

class DataError
	/// An error class and code. Reserved classes tell the kinds of failure apart: ERROR_CLASS_NONE with
	/// ERROR_CODE_NONE is no error (the default), ERROR_CLASS_ABORT an Abort (the code is the abort reason),
	/// ERROR_CLASS_REJECT a Reject (the code is the reject reason); any other class is a BACnet Error.
{
public:
	static constexpr BACNET_ERROR_CLASS ERROR_CLASS_NONE = static_cast<BACNET_ERROR_CLASS>(0xFFFF);
		/// With ERROR_CODE_NONE: there is no error.
	static constexpr BACNET_ERROR_CLASS ERROR_CLASS_ABORT = static_cast<BACNET_ERROR_CLASS>(0xFFFD);
		/// The request was aborted; the code holds the abort reason.
	static constexpr BACNET_ERROR_CLASS ERROR_CLASS_REJECT = static_cast<BACNET_ERROR_CLASS>(0xFFFE);
		/// The request was rejected; the code holds the reject reason.
	static constexpr BACNET_ERROR_CODE ERROR_CODE_NONE = static_cast<BACNET_ERROR_CODE>(0xFFFF);
		/// The code that goes with ERROR_CLASS_NONE.

	DataError();
		/// Creates the value for no error.

	DataError(BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode);
		/// Creates an error of the class and code.

	void setError(BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode);
		/// Stores the class and code.

	std::string& getString(std::string& text) const;
		/// Makes text "BACnet Abort: " or "BACnet Reject: " and the reason's name, or "BACnet Error: ", the
		/// class name, " : " and the code name. Returns text.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const;
		/// Writes a Sequence of that name holding the Enumerated elements "error-class" and "error-code"
		/// (the numbers in decimal).

	BACNET_ERROR_CLASS errorClass;
		/// The error class, or one of the reserved classes.
	BACNET_ERROR_CODE errorCode;
		/// The error code, or the abort or reject reason.
};

} } // namespace ZT::BACnet

#endif // ZT_BACnet_DataError_INCLUDED
