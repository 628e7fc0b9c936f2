//
// ServiceSamples.h
//
// One APDU of every service the layer encodes, built by the layer's own encoders from fixed values. The
// unit tests decode them, the tshark test has them dissected, and the fuzz targets start from them.
// Free of GoogleTest, so that the fuzz build can link it too.
//

#ifndef BACnetStack_ServiceSamples_INCLUDED
#define BACnetStack_ServiceSamples_INCLUDED

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace BACnetStackTest
{

struct ServiceSample
	/// One encoded APDU and where it belongs.
{
	std::string name;           /// What it is, e.g. "who-is-range".
	std::string decoder;        /// The decoder (and fuzz target) that reads it, e.g. "whois".
	std::vector<uint8_t> apdu;  /// The whole APDU.
	size_t header;              /// Octets before the service parameters; 0 for decoders of whole PDUs.
	bool broadcast;             /// True for a service that is broadcast on the network.
};

/// The values the samples carry.
namespace Sample
{
constexpr uint32_t DEVICE = 1234;         ///< Device instance of I-Am and COV notifications.
constexpr uint16_t VENDOR = 4242;         ///< Vendor identifier of I-Am.
constexpr uint32_t ANALOG_INPUT = 7;      ///< Instance of the Analog Input read, subscribed and notified.
constexpr uint32_t ANALOG_VALUE = 3;      ///< Instance of the Analog Value written and read by index.
constexpr uint32_t BINARY_INPUT = 9;      ///< Instance of the Binary Input of the confirmed notification.
constexpr uint32_t TREND_LOG = 1;         ///< Instance of the Trend Log read by range.
constexpr float REAL_VALUE = 21.5f;       ///< The REAL value read, written and notified.
constexpr uint32_t PROCESS = 42;          ///< Subscriber process identifier.
constexpr uint32_t LIFETIME = 300;        ///< Subscription lifetime.
constexpr uint32_t FIRST_SEQUENCE = 1000; ///< First sequence number of the ReadRange answer and request.
constexpr int32_t BACKWARDS = -25;        ///< Count of the ReadRange by sequence number.
constexpr uint32_t UNKNOWN_PROPERTY = 9999; ///< Property that the ReadPropertyMultiple answer refuses.
} // namespace Sample

/// Runs the decoder of that name (as ServiceSample::decoder names it) on the octets, releases whatever it
/// allocated, and returns its result. Throws std::out_of_range for an unknown name.
int decodeWith(const std::string& decoder, const uint8_t* octets, uint32_t length);

/// Every sample, in a fixed order.
const std::vector<ServiceSample>& serviceSamples();

/// The sample of that name; throws std::out_of_range for an unknown name.
const ServiceSample& serviceSample(const std::string& name);

} // namespace BACnetStackTest

#endif // BACnetStack_ServiceSamples_INCLUDED
