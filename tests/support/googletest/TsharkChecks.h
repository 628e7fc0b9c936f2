//
// TsharkChecks.h
//
// GoogleTest checks of what tshark read in a dissected packet (TsharkDissector.h): no malformed part and no
// expert note, and the values of named fields or the texts of unnamed elements a test expects.
//

#ifndef BACnetTshark_TsharkChecks_INCLUDED
#define BACnetTshark_TsharkChecks_INCLUDED

#include "TsharkDissector.h"

#include <gtest/gtest.h>

#include <vector>

namespace BACnetTshark
{

struct ExpectedField
	/// A named field's values joined with commas, or (no name) a text an unnamed element shows.
{
	const char* name;
	const char* value;
};

inline void expectNoFault(const Packet& packet)
	/// tshark found no malformed part and made no expert note.
{
	EXPECT_EQ("", packet.values("_ws.malformed"));
	EXPECT_EQ("", packet.values("_ws.expert.severity"));
}

inline void expectFields(const Packet& packet, const std::vector<ExpectedField>& expected)
	/// Each named field has the expected values, each unnamed text is shown.
{
	for (const ExpectedField& field : expected)
	{
		if (*field.name)
			EXPECT_EQ(field.value, packet.values(field.name)) << field.name;
		else
			EXPECT_TRUE(packet.hasText(field.value)) << field.value;
	}
}

} // namespace BACnetTshark

#endif // BACnetTshark_TsharkChecks_INCLUDED
