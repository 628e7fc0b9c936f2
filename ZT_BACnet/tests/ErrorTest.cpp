// The error record of failed requests: its text for errors, rejects and aborts, its markup in every format, and
// the reference that sets a stack record's error fields in place.

#include "MarkupCheck.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataErrorRef.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryPLAIN.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <bacnet-stack/names.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using ZT::BACnet::DataError;
using ZT::BACnet::DataErrorRef;
using ZT::BACnet::WS::MarkupFactory;
using ZT::BACnet::WS::MarkupFactoryJSON;
using ZT::BACnet::WS::MarkupFactoryPLAIN;
using ZT::BACnet::WS::MarkupFactoryXML;

namespace {

// The string is returned by value, so the result outlives the local buffer handed to getString().
std::string textOf(const DataError& error)
{
	std::string text;
	return error.getString(text);
}

// Runs one error record through a fresh writer of the given class and returns the text. The record
// is written as an ordinary element, not as a document root, which matters for JSON: the result is
// then a bare member that needs braces around it.
template <class Writer>
std::string markupOf(const DataError& error, const std::string& name, bool full = false)
{
	std::ostringstream out;
	Writer writer(out, false, false);
	// The extra category turns compact JSON into the full form with its "$base" and "$value"
	// members.
	if (full)
		writer._metadataCategories.push_back(MarkupFactory::CAT_ALL);
	error.markup(writer, name, false);
	// The text is read from the stream only after the flush, when the writer has handed over all
	// it holds.
	writer.flush();
	return out.str();
}

} // namespace

TEST(DataErrorText, TellsErrorsRejectsAndAbortsApart)
{
	EXPECT_EQ(0xFFFFu, DataError().errorClass);
	EXPECT_EQ(0xFFFFu, DataError().errorCode);
	// 0xFFFF is neither the reject nor the abort class, so an unset record still reads as an
	// error.
	EXPECT_EQ(0u, textOf(DataError()).find("BACnet Error: ")) << textOf(DataError());

	// The numbers 2 and 32 tie the enumerators to the stack's name tables; the next check pins the
	// literal words, so a changed table shows too.
	EXPECT_EQ(std::string("BACnet Error: ") + bactext_error_class_name(2) + " : " + bactext_error_code_name(32),
		textOf(DataError(ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY)));
	EXPECT_EQ("BACnet Error: property : unknown-property", textOf(DataError(ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY)));

	// For rejects and aborts the code field carries the reason number, hence the cast. The class
	// decides which table names it.
	EXPECT_EQ(std::string("BACnet Reject: ") + bactext_reject_reason_name(9),
		textOf(DataError(DataError::ERROR_CLASS_REJECT, static_cast<BACNET_ERROR_CODE>(9))));
	EXPECT_EQ(std::string("BACnet Abort: ") + bactext_abort_reason_name(4),
		textOf(DataError(DataError::ERROR_CLASS_ABORT, static_cast<BACNET_ERROR_CODE>(4))));

	DataError error;
	error.setError(DataError::ERROR_CLASS_ABORT, static_cast<BACNET_ERROR_CODE>(4));
	EXPECT_EQ(textOf(DataError(DataError::ERROR_CLASS_ABORT, static_cast<BACNET_ERROR_CODE>(4))), textOf(error));
}

TEST(DataErrorMarkup, SequenceOfClassAndCodeInEveryFormat)
{
	const DataError error(ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);

	const std::string xml = markupOf<MarkupFactoryXML>(error, "error");
	EXPECT_EQ("<Sequence name=\"error\">"
		"<Enumerated name=\"error-class\" value=\"2\"/>"
		"<Enumerated name=\"error-code\" value=\"32\"/>"
		"</Sequence>", xml);
	EXPECT_TRUE(ZT::Test::isWellFormedXml(xml));

	// The writer gives "error":{...} here, so the braces are added to make a document of it.
	const std::string json = markupOf<MarkupFactoryJSON>(error, "error");
	EXPECT_TRUE(ZT::Test::isWellFormedJson("{" + json + "}"));
	EXPECT_EQ("32", ZT::Test::jqText("{" + json + "}", ".error.\"error-code\""));

	const std::string full = markupOf<MarkupFactoryJSON>(error, "error", true);
	EXPECT_TRUE(ZT::Test::isWellFormedJson("{" + full + "}")) << full;

	// Rejects and aborts carry their reserved class number.
	const std::string reject = markupOf<MarkupFactoryXML>(DataError(DataError::ERROR_CLASS_REJECT,
		static_cast<BACNET_ERROR_CODE>(9)), "e");
	// 65534 is 0xFFFE, one below the 0xFFFF of an unset record.
	EXPECT_EQ("65534", ZT::Test::xpathText(reject, "string(//Enumerated[@name='error-class']/@value)"));
	EXPECT_EQ("9", ZT::Test::xpathText(reject, "string(//Enumerated[@name='error-code']/@value)"));
}

TEST(DataErrorRef, WritesThroughToTheOwnersFields)
{
	// The two integers stand on either side of the error fields, so a write that reaches past them
	// changes the 7 or the 9.
	struct Owner
	{
		int before;
		BACNET_ERROR_CLASS errorClass;
		BACNET_ERROR_CODE errorCode;
		int after;
	} owner{7, ERROR_CLASS_DEVICE, ERROR_CODE_OTHER, 9};

	DataErrorRef ref(owner.errorClass, owner.errorCode);
	ref.errorClass = ERROR_CLASS_PROPERTY;
	ref.errorCode = ERROR_CODE_WRITE_ACCESS_DENIED;
	EXPECT_EQ(ERROR_CLASS_PROPERTY, owner.errorClass);
	EXPECT_EQ(ERROR_CODE_WRITE_ACCESS_DENIED, owner.errorCode);
	EXPECT_EQ(7, owner.before);
	EXPECT_EQ(9, owner.after);
}
