// The stored text form of one CharacterString, the one form every store of a text writes: read back by the
// container's reader as the one text it is, not as a list, and by the readers that take a single primitive.

#include "ZT_BACnet/ValueContainer.h"

#include <gtest/gtest.h>

using ZT::BACnet::ValueContainer;

TEST(StoredCharacterString, EveryTextReadsBackAsTheOneTextItIs)
{
	const struct
	{
		const char* text;
		const char* stored;
	} TEXTS[] = {
		{"plain", "plain"}, {"a|b", "a\\|b"}, {"|", "\\|"}, {"a||b", "a\\|\\|b"}, {"c:\\dir", "c:\\dir"},
		{"a\\\\b", "a\\\\\\\\b"}, {"x\\|y", "x\\\\\\|y"}, {"", ""},
	};
	for (const auto& t : TEXTS)
	{
		SCOPED_TRACE(t.text);
		const std::string stored = ValueContainer::storedCharacterString(t.text);
		EXPECT_EQ(stored, t.stored);
		EXPECT_EQ(ValueContainer::storedElement(stored), t.text);
		if (!*t.text)
			continue;
		ValueContainer read;
		ASSERT_TRUE(read.setText(BACNET_DT_CHARACTER_STRING, BACNET_APPLICATION_TAG_CHARACTER_STRING, stored, true));
		std::string text;
		EXPECT_EQ(read.getCharString(text), t.text);
		EXPECT_EQ(read.getText(text), stored) << "the container stores it the same way";
	}
	// A text of several elements, as a list stores it, is no single value: it stays as it is.
	EXPECT_EQ(ValueContainer::storedElement("1|2|3"), "1|2|3");
}
