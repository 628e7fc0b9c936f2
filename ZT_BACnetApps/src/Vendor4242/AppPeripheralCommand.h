//
// AppPeripheralCommand.h
//
// Sends a configured bus command to the peripheral manager at fixed times and, when the buses report changes,
// asks for the daemon's orderly termination outside the restart exclude zones.
//

#ifndef ZT_BACnetApps_Vendor4242_AppPeripheralCommand_INCLUDED
#define ZT_BACnetApps_Vendor4242_AppPeripheralCommand_INCLUDED

#include "ZT_BACnetApps/AppBase.h"

#include "ZT_Peripherals/BusType.h"

#include <Poco/Timestamp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace PeripheralCommand {

class AppPeripheralCommand: public AppBase
	/// Its eleven parameters: bus type, bus ids, command code, three argument parts, period and offset in
	/// minutes, restart on modification, exclude zone start and length in minutes. A command goes out at
	/// the UTC times that lie offset minutes into a period; the answers of the buses that received it are
	/// summed, and modifications lead to a termination request when the instance asks for it.
	///
	/// A round whose answers have not all come by the next command time is given up then, so that a bus
	/// that never answers cannot stop the commands for good.
{
public:
	explicit AppPeripheralCommand(int idAppInstance);

	~AppPeripheralCommand() override;

	const std::string& appName() const override;

	bool descRun() override;
		/// Runs until it is told to stop, then returns false.

	int getTimoutMilliseconds(bool restartPending, int outstanding);
		/// How long to wait for the next notification: until the next command time (also while answers
		/// are outstanding), or, with a termination pending, until the end of the exclude zone the present
		/// time lies in or 10 ms. Never below 1 ms.

	static std::int64_t commandWaitMs(int periodMinutes, int offsetMinutes, const Poco::Timestamp& now);
		/// Milliseconds from now to the next command time after the current period.

	static std::int64_t excludeZoneWaitMs(unsigned int startMinutes, unsigned int lengthMinutes, const Poco::Timestamp& now);
		/// Milliseconds from now to the end of the exclude zone that holds now; 10 when none does.

	static std::vector<int> busIdsOf(const std::string& text);
		/// The non-zero bus ids of a text split at ",", ";" and "|"; pieces that are no number are left out.

private:
	void sendCommand(int& outstanding);

	ZT::Peripherals::BUS_TYPE _busType;
	std::string _busIds;
	std::uint32_t _cmd;
	std::string _text1;
	std::string _text2;
	std::string _text3;
	std::int32_t _periodMinutes;
	std::int32_t _offsetMinutes;
	bool _restartOnModification;
	std::uint32_t _excludeZoneStart;
	std::uint32_t _excludeZoneLength;
};

} } } } } // namespace ZT::BACnet::App::Vendor4242::PeripheralCommand

#endif // ZT_BACnetApps_Vendor4242_AppPeripheralCommand_INCLUDED
