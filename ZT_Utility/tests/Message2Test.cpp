/*
 * Checks how a Message2 keeps its number, as Poco message text, and its parameters, under the
 * names "0", "1" and so on. The tests build or change a message and compare exMsg(), which joins
 * "@" and the values with "|". Where the Poco view matters, pocoParameters() reads the same values
 * back through the base class. The later tests cover the index operators, whose writable form can
 * add a parameter while the const form only reads.
 */
#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>
#include <Poco/Message.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::Utility::Message2;

namespace {

/// The parameters as a plain Poco message holds them, by name, up to the first missing one.
std::vector<std::string> pocoParameters(const Poco::Message& message)
{
	std::vector<std::string> values;
	// A message holding "0" and "2" would yield one value here, because the walk ends at the
	// missing "1".
	for (unsigned int i = 0; message.has(std::to_string(i)); ++i) values.push_back(message.get(std::to_string(i)));
	return values;
}

} // namespace

TEST(Message2Test, ConstructorsSetTextParametersAndCount)
{
	const Message2 message(101, 5, "x");
	EXPECT_EQ("101", message.getText());
	EXPECT_EQ(Poco::Message::PRIO_FATAL, message.getPriority());
	EXPECT_EQ("", message.getSource());
	EXPECT_EQ((std::vector<std::string>{"5", "x"}), pocoParameters(message));
	EXPECT_EQ("@|5|x", message.exMsg());

	const Message2 empty;
	EXPECT_EQ("", empty.getText());
	EXPECT_EQ("@", empty.exMsg());

	// The largest unsigned number would show as "-1" if it passed through a signed int on its way
	// to text.
	EXPECT_EQ("4294967295", Message2(static_cast<unsigned int>(-1)).getText());
	EXPECT_EQ("0", Message2(0u).getText());

	const Message2 six(3, "a", "b", "c", "d", "e", "f");
	EXPECT_EQ("@|a|b|c|d|e|f", six.exMsg());
}

TEST(Message2Test, ValuesBecomePocoText)
{
	const Message2 message(1, std::string("s"), true, 2.5, -7, Poco::UInt64(18446744073709551615ull));
	EXPECT_EQ("@|s|true|2.5|-7|18446744073709551615", message.exMsg());

	// The separator is not escaped: the two values "a|b" and "" give the same text as the three
	// values "a", "b" and "", so exMsg() cannot be split back reliably.
	const Message2 piped(1, "a|b", "");
	EXPECT_EQ("@|a|b|", piped.exMsg());
}

TEST(Message2Test, RenumberingAndCopiesKeepParameters)
{
	Message2 message(7, "p");
	message.setLogSystemDefId(42);
	EXPECT_EQ("42", message.getText());
	EXPECT_EQ("@|p", message.exMsg());

	const Message2 renamed(message, "13");
	EXPECT_EQ("13", renamed.getText());
	EXPECT_EQ("@|p", renamed.exMsg());

	Message2 assigned;
	assigned = message;
	// Appending to the copy must leave the source alone, so the two cannot share their parameters.
	assigned.addParameter("q");
	EXPECT_EQ("@|p|q", assigned.exMsg());
	EXPECT_EQ("@|p", message.exMsg());

	// The log path copies into a plain Poco message: text and named parameters survive.
	const Poco::Message plain(renamed);
	EXPECT_EQ("13", plain.getText());
	EXPECT_EQ(std::vector<std::string>{"p"}, pocoParameters(plain));
}

TEST(Message2Test, AddParametersAppendsInOrder)
{
	Message2 message(5);
	message.addParameters(1, 2);
	message.addParameters(std::vector<Poco::Dynamic::Var>{"three", 4});
	message.addParameters("5", "6", "7", "8", "9", "10");
	EXPECT_EQ("@|1|2|three|4|5|6|7|8|9|10", message.exMsg());
}

TEST(Message2Test, EmptyParametersAreAllowedAnywhere)
{
	// An exception without text, logged with its source file and line.
	const Message2 caught(13, "", "Source.cpp", 42);
	EXPECT_EQ("@||Source.cpp|42", caught.exMsg());
	EXPECT_EQ((std::vector<std::string>{"", "Source.cpp", "42"}), pocoParameters(caught));

	const Message2 lastEmpty(13, "x", "");
	EXPECT_EQ("@|x|", lastEmpty.exMsg());

	Message2 message;
	// Merely naming index 0 of a writable message creates an empty parameter there, which is why
	// "x" then lands at index 1.
	message[0];
	message.addParameter("x");
	EXPECT_EQ("@||x", message.exMsg());
}

TEST(Message2Test, WritableIndexMustStayDense)
{
	Message2 message(1, "a");
	try
	{
		// With one parameter, index 1 is the next free slot and may be written; index 2 would
		// leave a gap.
		message[2] = "c";
		FAIL() << "index 2 without index 1 was accepted";
	}
	catch (const Poco::RangeException& e)
	{
		EXPECT_EQ("Out of range: 2", e.message());
	}
	EXPECT_EQ("@|a", message.exMsg());

	message[1] = "b";
	EXPECT_EQ("@|a|b", message.exMsg());
	message[0] = "A";
	EXPECT_EQ("@|A|b", message.exMsg());

	Message2 empty;
	EXPECT_THROW(empty[1], Poco::RangeException);
}

TEST(Message2Test, EmptyVarFailsButKeepsItsSlot)
{
	Message2 message(1, "a");
	try
	{
		message.addParameter(Poco::Dynamic::Var());
		FAIL() << "an empty Var was converted";
	}
	catch (const Poco::InvalidAccessException& e)
	{
		EXPECT_EQ("Can not convert empty value.", e.message());
	}
	// The failed call has already taken index 1, so "c" goes to index 2 and the empty slot shows
	// between the two bars.
	message.addParameter("c");
	EXPECT_EQ("@|a||c", message.exMsg());
}

TEST(Message2Test, ConstReadOfParameters)
{
	const Message2 none;
	EXPECT_THROW(none[0], Poco::NotFoundException);

	const Message2 two(1, "a", "b");
	EXPECT_EQ("a", two[0]);
	EXPECT_EQ("b", two[1]);
	// An absent index reads as empty text once the message has parameters; only the message
	// without any throws above.
	EXPECT_EQ("", two[5]);
}
