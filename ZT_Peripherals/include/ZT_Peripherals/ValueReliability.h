//
// ValueReliability.h
//
// The reliability code of a port that has no valid value.
//

#ifndef ZT_Peripherals_ValueReliability_INCLUDED
#define ZT_Peripherals_ValueReliability_INCLUDED

#include <cstdint>

namespace ZT {
namespace Peripherals {

enum ValueReliability: std::uint32_t
	/// Why a port has no valid value, numbered like the BACnet Reliability enumeration, so that
	/// the code of an error value becomes the Reliability of the object bound to the port.
{
	VR_NO_FAULT_DETECTED = 0,
	VR_NO_SENSOR = 1,
	VR_OVER_RANGE = 2,
	VR_UNDER_RANGE = 3,
	VR_OPEN_LOOP = 4,
	VR_SHORTED_LOOP = 5,
	VR_NO_OUTPUT = 6,
	VR_UNRELIABLE_OTHER = 7,        /// The poller has no usable value of the port.
	VR_PROCESS_ERROR = 8,
	VR_MULTI_STATE_FAULT = 9,
	VR_CONFIGURATION_ERROR = 10,    /// No bus serves the port.
	VR_COMMUNICATION_FAILURE = 12,  /// The bus did not answer in time.
	VR_MEMBER_FAULT = 13,
	VR_MONITORED_OBJECT_FAULT = 14,
	VR_TRIPPED = 15,
	VR_LAMP_FAILURE = 16,
	VR_ACTIVATION_FAILURE = 17,
	VR_RENEW_DHCP_FAILURE = 18,
	VR_RENEW_FD_REGISTRATION_FAILURE = 19,
	VR_RESTART_AUTO_NEGOTIATION_FAILURE = 20,
	VR_RESTART_FAILURE = 21,
	VR_PROPRIETARY_COMMAND_FAILURE = 22,
	VR_FAULTS_LISTED = 23,
	VR_REFERENCED_OBJECT_FAULT = 24
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_ValueReliability_INCLUDED
