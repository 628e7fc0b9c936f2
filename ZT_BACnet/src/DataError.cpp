//
// DataError.cpp
//

#include "ZT_BACnet/DataError.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <bacnet-stack/names.h>

#include <Poco/NumberFormatter.h>

namespace ZT {
namespace BACnet {

// Holds a BACnet error as a class and code pair and turns it into readable text or web service
// markup. The class decides how the code is read: under the abort and reject classes it is looked
// up as a reason, under the others as an error code. Both values are therefore set together, by
// the constructors and by setError.
DataError::DataError():
	errorClass(ERROR_CLASS_NONE),
	errorCode(ERROR_CODE_NONE)
{
}

DataError::DataError(BACNET_ERROR_CLASS errorClass_, BACNET_ERROR_CODE errorCode_):
	errorClass(errorClass_),
	errorCode(errorCode_)
{
}

void DataError::setError(BACNET_ERROR_CLASS errorClass_, BACNET_ERROR_CODE errorCode_)
{
	errorClass = errorClass_;
	errorCode = errorCode_;
}

std::string& DataError::getString(std::string& text) const
{
	text = "BACnet ";
	if (errorClass == ERROR_CLASS_ABORT)
	{
		text += "Abort: ";
		text += bactext_abort_reason_name(errorCode);
	}
	else if (errorClass == ERROR_CLASS_REJECT)
	{
		text += "Reject: ";
		text += bactext_reject_reason_name(errorCode);
	}
	else
	{
		text += "Error: ";
		text += bactext_error_class_name(errorClass);
		text += " : ";
		text += bactext_error_code_name(errorCode);
	}
	return text;
}

// Opens a sequence, writes class and code into it as decimal numbers instead of names, and closes
// it again.
void DataError::markup(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	factory.markup(WS::MarkupFactory::BASE_SEQUENCE, name, std::string(), false, array, BACNET_DT_NULL);
	factory.markup(WS::MarkupFactory::BASE_ENUMERATED, "error-class", Poco::NumberFormatter::format(static_cast<unsigned>(errorClass)),
		true, false, BACNET_DT_NULL);
	factory.markup(WS::MarkupFactory::BASE_ENUMERATED, "error-code", Poco::NumberFormatter::format(static_cast<unsigned>(errorCode)),
		true, false, BACNET_DT_NULL);
	factory.closeOpenMarkup();
}

} } // namespace ZT::BACnet
