//
// KemScannerMBus.cpp
//

#include "Bus/MBus/KemScannerMBus.h"

#include "Bus/MBus/MBusXml.h"
#include "Bus/MBus/TulMBus.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <mbus/mbus.h>

#include <Poco/Data/Statement.h>
#include <Poco/Nullable.h>
#include <Poco/NumberParser.h>
#include <Poco/Thread.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace MBus {

using Entity::DvMBusDiscover;
using ZT::Utility::LogHelper;

namespace
{
	// One wildcard for each of the ADDRESS_LENGTH characters; descScanForDevices() refuses a mask
	// of another length.
	const char* const ALL_WILDCARDS = "FFFFFFFFFFFFFFFF";
	const char WILDCARD = 'F';
	const int ERR_NO_XML = -1;

	// Meters of this maker answer with "___" as manufacturer and without a product name; they are
	// recorded under the names that their templates carry.
	const char* const UNNAMED_MANUFACTURER = "___";
	const char* const UNNAMED_MANUFACTURER_NAME = "ESTRON";
	const char* const UNNAMED_PRODUCT_NAME = "SDM220";

	void printLevel(const char* what, int position, const std::string& mask)
	{
		// The caller's text ends with an open parenthesis, which is closed here after the mask.
		std::cout << LogHelper::timeStamp(false) << what << position << ", \"" << mask << "\")" << std::endl;
	}
}

KemScannerMBus::KemScannerMBus(int idDvBus, Poco::NotificationQueue* busQueue, mbus_handle** handleRef)
	: KemScanner(idDvBus, busQueue)
	, scanMask(ALL_WILDCARDS)
	, scanPosition(0)
	, handleRef(handleRef)
{
}

KemScannerMBus::~KemScannerMBus()
{
	// The hooks of this class must not run once it is gone.
	cancelCmd(true);
}

bool KemScannerMBus::detailsNeeded() const
{
	return true;
}

bool KemScannerMBus::descBusManagerReady()
{
	// Only a first check, made without the semaphore: the manager sets its handle to null when it
	// closes the line, so probe() looks at it again once it holds the bus.
	return handleRef != nullptr && *handleRef != nullptr;
}

bool KemScannerMBus::descPrepareForScanForDevices(NotificationPeripheralCommand*)
{
	// A finished or cancelled search leaves the mask and position of the last level it entered;
	// without this reset the next one would start there and miss the rest of the bus.
	scanMask = ALL_WILDCARDS;
	scanPosition = 0;
	return true;
}

int KemScannerMBus::probe(const std::string& mask, std::string& match, bool& reported, Poco::Event* busAccess)
{
	reported = false;
	char found[ADDRESS_LENGTH + 1];
	// The zeros keep the text terminated, and make match empty when the probe writes no address.
	std::memset(found, 0, sizeof(found));
	int result = MBUS_PROBE_ERROR;
	if (busAccess != nullptr)
		busAccess->wait();
	// The semaphore must be given back on each way out, including an exception, or the bus thread
	// would wait for the line forever.
	try
	{
		// The probe itself reports the mask to the handle's scan-progress callback, if any.
		mbus_handle* handle = *handleRef;
		// The handle is fetched only after the wait, as the manager may have closed or replaced it
		// meanwhile. Without a handle the result stays MBUS_PROBE_ERROR.
		if (handle != nullptr)
		{
			result = mbus_probe_secondary_address(handle, mask.c_str(), found);
			// The probe read the meter it found, which then goes on with its next telegram; the
			// reset (which also deselects it) lets the details read start at its first one.
			if (result == MBUS_PROBE_SINGLE)
				mbus_send_ping_frame(handle, MBUS_ADDRESS_NETWORK_LAYER, 1);
			// A handle with a found-event callback has had the meter reported there by the probe.
			reported = handle->found_event != nullptr;
		}
	}
	catch (...)
	{
		if (busAccess != nullptr)
			busAccess->set();
		throw;
	}
	if (busAccess != nullptr)
		busAccess->set();
	// The bus thread waits for the line between two probes of a long search.
	Poco::Thread::yield();
	match.assign(found, ::strnlen(found, ADDRESS_LENGTH));
	return result;
}

void KemScannerMBus::descScanForDevices(std::vector<DvMBusDiscover>& found, Poco::Event* busAccess)
{
	// Deeper levels overwrite both members, so this level works on its own copies and can go on
	// with its next digit after a recursive call.
	std::string mask = scanMask;
	const int pos = scanPosition;
	if (getCancelCmd())
		return;
	// Ends the recursion: a collision at position 15 sets position 16, where no character is left
	// to vary.
	if (pos >= ADDRESS_LENGTH || mask.size() != static_cast<std::size_t>(ADDRESS_LENGTH))
	{
		std::cout << LogHelper::timeStamp(false) << "A) MBusScanner::descScanForDevices() return" << std::endl;
		return;
	}

	const std::size_t at = static_cast<std::size_t>(pos);
	int first = 0;
	int last = 9;
	if (mask[at] != WILDCARD)
	{
		// A digit already fixed in the mask is not varied. Before the last position the search
		// moves on without a probe; at the last one the loop below runs once, to probe the
		// complete address.
		first = last = mask[at] - '0';
		if (pos < ADDRESS_LENGTH - 1)
		{
			scanPosition = pos + 1;
			scanMask = mask;
			printLevel(" B) Recursive call to scanNext(", scanPosition, scanMask);
			descScanForDevices(found, busAccess);
			std::cout << LogHelper::timeStamp(false) << " G) MBusScanner::descScanForDevices() return, i = " << first
				<< ", mask = \"" << mask << "\"" << std::endl;
			return;
		}
	}

	int digit = first;
	for (; digit <= last; ++digit)
	{
		if (getCancelCmd())
			return;
		// Characters after this position are still wildcards in a search begun by
		// descPrepareForScanForDevices(): at position 0, digit 3 gives "3FFFFFFFFFFFFFFF".
		mask[at] = static_cast<char>('0' + digit);
		std::string match;
		bool reported = false;
		const int result = probe(mask, match, reported, busAccess);
		if (result == MBUS_PROBE_SINGLE)
		{
			std::cout << LogHelper::timeStamp(false) << " C) Found a device on secondary address " << match
				<< " using address mask " << mask << std::endl;
			// A meter that the found-event callback has had gets no row here.
			if (!reported)
			{
				found.emplace_back(false);
				found.back().setVar(DvMBusDiscover::_COL_ADDRESS, match, true);
			}
		}
		else if (result == MBUS_PROBE_COLLISION)
		{
			// For example, a collision on "3FFFFFFFFFFFFFFF" continues at position 1 with
			// "30FFFFFFFFFFFFFF" to "39FFFFFFFFFFFFFF", then this level goes on with digit 4.
			scanPosition = pos + 1;
			scanMask = mask;
			printLevel(" D) Recursive call to scanNext(", scanPosition, scanMask);
			descScanForDevices(found, busAccess);
		}
		else if (result == MBUS_PROBE_NOTHING)
		{
			// No meter matches this mask, so all the addresses below it are skipped.
			std::cout << LogHelper::timeStamp(false) << " E) Nothing to probe address " << mask << std::endl;
		}
		else
		{
			std::cout << LogHelper::timeStamp(false) << " F) Failed to probe secondary address " << mask << std::endl;
		}
	}
	// After a full pass over the digits the printed i is 10, one past the last digit tried.
	std::cout << LogHelper::timeStamp(false) << " G) MBusScanner::descScanForDevices() return, i = " << digit
		<< ", mask = \"" << mask << "\"" << std::endl;
}

int KemScannerMBus::primaryAddressOf(const std::string& address)
{
	int value = -1;
	// "12" gives 12, while a 16-digit text such as "1234567890123456" overflows and gives -1,
	// which makes mbus_read_telegrams() select the meter by its secondary address.
	if (!Poco::NumberParser::tryParse(address, value, ','))
		return -1;
	return value;
}

std::string KemScannerMBus::productNameOf(const std::string& manufacturer, const std::string& version, const std::string& medium)
{
	using namespace Poco::Data::Keywords;
	poco_check_ptr(ZT::Utility::Data::pDB);
	// The bindings refer to non-const variables that must live until the statement has run, hence
	// the copies.
	std::string maker(manufacturer);
	std::string release(version);
	std::string kind(medium);
	Poco::Nullable<std::string> productName;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	// "IS NULL" sorts as 0 before 1, which puts a row with a matching version or medium ahead of
	// one that leaves it open; the id decides between equals.
	select << "SELECT product_name FROM dv_mbus_product_name WHERE manufacturer=? AND (version IS NULL OR version=?)"
		" AND (medium IS NULL OR medium=?) ORDER BY version IS NULL, medium IS NULL, id_dv_mbus_product_name LIMIT 1",
		use(maker), use(release), use(kind), into(productName), now;
	return productName.isNull() ? std::string() : productName.value();
}

int KemScannerMBus::descGetDetailsFromDevice(DvMBusDiscover& row)
{
	const Poco::Dynamic::Var& column = row.vars[static_cast<std::size_t>(DvMBusDiscover::_COL_ADDRESS)];
	const std::string address = column.isEmpty() ? std::string() : column.convert<std::string>();
	mbus_frame reply;
	std::memset(&reply, 0, sizeof(reply));
	// The first frame lives on the stack, so only frames chained to it are freed, also when
	// processTelegram() throws.
	struct FollowUps
	{
		mbus_frame& frame;
		~FollowUps()
		{
			if (frame.next != nullptr)
				mbus_frame_free(frame.next);
		}
	} followUps{reply};

	// Request kind 0 asks for the meter's data, and the limit of 1 stops after the first telegram
	// even if more follow.
	const int result = mbus_read_telegrams(*handleRef, primaryAddressOf(address), address, 0, &reply, 1);
	if (result != 0)
		return result;
	return processTelegram(&reply, row) ? 0 : ERR_NO_XML;
}

bool KemScannerMBus::processTelegram(mbus_frame* pFrame, DvMBusDiscover& row)
{
	char* pXml = mbus_frame_xml(pFrame);
	if (pXml == nullptr)
		return false;
	// The text from the library belongs to the caller: it is copied, then released with free().
	const std::string xml(pXml);
	std::free(pXml);

	row.setVar(DvMBusDiscover::_COL_PAYLOAD, xml, true);
	// The order matters: it matches columns, the loop tests the indexes 0 to 3, and Manufacturer
	// must come before ProductName so that it is known when an empty product name turns up.
	static const std::vector<std::string> names{"Manufacturer", "Version", "ProductName", "Medium", "Status"};
	const int columns[] = {DvMBusDiscover::_COL_MANUFACTURER, DvMBusDiscover::_COL_VERSION, DvMBusDiscover::_COL_PRODUCT_NAME,
		DvMBusDiscover::_COL_MEDIUM, DvMBusDiscover::_COL_STATUS};
	std::string manufacturer;
	std::string version;
	std::string medium;
	bool unnamed = false;
	for (const auto& field: MBusXml::slaveInformation(xml, names))
	{
		for (std::size_t i = 0; i < names.size(); ++i)
		{
			if (field.first != names[i])
				continue;
			if (i == 0)
				manufacturer = field.second;
			else if (i == 1)
				version = field.second;
			else if (i == 3)
				medium = field.second;
			if (i == 2 && field.second.empty())
			{
				if (manufacturer == UNNAMED_MANUFACTURER)
				{
					row.setVar(DvMBusDiscover::_COL_MANUFACTURER, std::string(UNNAMED_MANUFACTURER_NAME), true);
					row.setVar(DvMBusDiscover::_COL_PRODUCT_NAME, std::string(UNNAMED_PRODUCT_NAME), true);
					// Skips the setVar() below, which would replace the name just set with the
					// empty one.
					continue;
				}
				unnamed = true;
			}
			row.setVar(columns[i], field.second, true);
		}
	}
	// The lookup waits until the loop is over because Medium comes after ProductName. A telegram
	// without any ProductName element does not get here.
	if (unnamed)
	{
		const std::string productName = productNameOf(manufacturer, version, medium);
		if (!productName.empty())
			row.setVar(DvMBusDiscover::_COL_PRODUCT_NAME, productName, true);
	}
	return true;
}

} } } } // namespace ZT::Peripherals::Bus::MBus
