//
// DissectionCheck.h
//
// Has the APDUs of service records dissected by tshark and checks what it read, for the peer tests of the data
// model (header only: the unit tests do not link the dissector).
//

#ifndef ZT_BACnet_Test_DissectionCheck_INCLUDED
#define ZT_BACnet_Test_DissectionCheck_INCLUDED

#include "TsharkChecks.h"
#include "TsharkDissector.h"

#include "ZT_Utility/OctetBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

struct DissectionSample
	/// One record's APDU and what tshark has to read in it.
{
	const char* name;
	std::function<int(ZT::Utility::OctetBuffer&)> encode;
	std::vector<BACnetTshark::ExpectedField> expected;
};

inline std::vector<BACnetTshark::Packet> dissectSamples(const std::vector<DissectionSample>& samples, bool broadcast)
	/// Encodes every sample (a sample that does not encode is a test failure) and dissects them in one run.
{
	std::vector<BACnetTshark::Octets> frames;
	for (const DissectionSample& sample: samples)
	{
		ZT::Utility::OctetBuffer apdu;
		const int length = sample.encode(apdu);
		EXPECT_GT(length, 0) << sample.name;
		frames.push_back(BACnetTshark::frame(BACnetTshark::Octets(apdu.begin(), apdu.end()), broadcast));
	}
	return BACnetTshark::dissect(frames);
}

inline void expectDissectedCleanly(const std::vector<DissectionSample>& samples,
	const std::vector<BACnetTshark::Packet>& packets, const std::string& bvlcFunction)
	/// Each sample's packet has the BVLC function, no malformed part, no expert note and the expected fields.
{
	ASSERT_EQ(samples.size(), packets.size()) << "is tshark installed (scripts/install-deps.sh)?";
	for (size_t index = 0; index < packets.size(); ++index)
	{
		const DissectionSample& sample = samples[index];
		const BACnetTshark::Packet& dissected = packets[index];
		SCOPED_TRACE(sample.name);
		EXPECT_EQ(bvlcFunction, dissected.values("bvlc.function"));
		BACnetTshark::expectNoFault(dissected);
		BACnetTshark::expectFields(dissected, sample.expected);
	}
}

} } // namespace ZT::Test

#endif // ZT_BACnet_Test_DissectionCheck_INCLUDED
