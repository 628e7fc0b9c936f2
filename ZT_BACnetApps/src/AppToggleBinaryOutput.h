//
// AppToggleBinaryOutput.h
//
// Switches binary outputs of BACnet devices on for a fixed time and off for a random time, over and over.
//

#ifndef ZT_BACnetApps_AppToggleBinaryOutput_INCLUDED
#define ZT_BACnetApps_AppToggleBinaryOutput_INCLUDED

#include "ZT_BACnetApps/AppBase.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"

#include <Poco/Clock.h>

#include <cstdint>

namespace ZT {
namespace BACnet {
namespace App {
namespace DataType {

class DataCrazyRelay: public ZT::BACnet::Client::DataPropertyKey
	/// One toggled output; the record is the key of its WriteProperty requests.
{
public:
	DataCrazyRelay(const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference, unsigned int priority,
		unsigned int onTimeMs, unsigned int offTimeMaxMs);
		/// An output that is due to switch now.

	~DataCrazyRelay() override;

	std::uint32_t priority;
		/// The priority of its writes.

	std::uint32_t onTimeMs;
		/// How long it stays on.

	std::uint32_t offTimeMaxMs;
		/// The exclusive upper bound of its random off time.

	int isOn;
		/// The state written last: 1 on, 0 off.

	Poco::Clock nextSwitch;
		/// When it switches next.
};

} // namespace DataType

class AppToggleBinaryOutput: public AppBase
	/// Reads its outputs from its parameters, five per output (used, the property to write, priority, on
	/// time in ms, longest off time in s), writes each off at once and then toggles each on its own: on for
	/// its on time, off for a random time below its longest off time. Runs until it is told to stop; never
	/// asks to be started again.
{
public:
	explicit AppToggleBinaryOutput(int idAppInstance);

	const std::string& appName() const override;

	bool descRun() override;

private:
	bool _writeAnswered;
		/// No switching write waits for its answer.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppToggleBinaryOutput_INCLUDED
