//
// TrendLogDocument.cpp
//

#include "Vendor4242/TrendLogPusher/TrendLogDocument.h"

#include "ZT_BACnetApps/AppBase.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/ProgramRunner.h"

#include <Poco/DeflatingStream.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>

#include <bacnet-stack/readrange.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

using ZT::BACnet::WS::MarkupFactory;
using ZT::Utility::LogHelper;

namespace {

// Writes the collected trend logs as one upload document or as a series of hub events, using the
// receiver's own layout. Both paths go through readNewPages, which fetches a log's new records
// page by page, moves the log's in-memory time and hands each page to a callback; markupTrendLog
// then writes that page through a JSON or XML writer. The times live in the shared collection, so
// a page that is read changes where the next upload starts. Format, compression, receiver and
// identification are plain members and have to be set before either path runs.
const unsigned char MORE_ITEMS = 4;
// The longest time the address script may take, and the most of its output that is read.
const long ADDRESS_SCRIPT_LIMIT_S = 10;
// Counts characters of the whole script output, so text after the first line uses up the same
// allowance.
const std::size_t MAX_ADDRESS_LINE = 254;

}

TrendLogDocument::TrendLogDocument(TrendLogCollection& collection, DataDevice& appDevice, RangeReader readRange):
	_collection(collection),
	_appDevice(appDevice),
	_readRange(std::move(readRange))
{
}

// A compression value other than 1 and 2 gives plain text. Format 3 with compression 1, for
// example, gives gzip-compressed JSON. The writer works on the given stream, so the stream has to
// outlive it.
MarkupFactory* TrendLogDocument::createMarkupFactory(std::ostream& stream) const
{
	const bool json = markupFormat == 1 || markupFormat == 3;
	if (compression == 1 || compression == 2)
	{
		const Poco::DeflatingStreamBuf::StreamType type =
			compression == 1 ? Poco::DeflatingStreamBuf::STREAM_GZIP : Poco::DeflatingStreamBuf::STREAM_ZLIB;
		if (json) return new ZT::BACnet::WS::MarkupFactoryJSON(stream, type, formatted, resolveNames);
		return new ZT::BACnet::WS::MarkupFactoryXML(stream, type, formatted, resolveNames);
	}
	if (json) return new ZT::BACnet::WS::MarkupFactoryJSON(stream, formatted, resolveNames);
	return new ZT::BACnet::WS::MarkupFactoryXML(stream, formatted, resolveNames);
}

// When the output has no line end, find returns npos and substr keeps the whole text. An output of
// "abc\r\nxyz" is cut to "abc\r" and then to "abc". Without TOVAK_SCRIPTS the path starts at
// /general.
std::string TrendLogDocument::ipAddress() const
{
	// The address is asked for every document: a script that hangs must not hold the upload.
	std::string output;
	ZT::Utility::ProgramRunner::run({Poco::Environment::get("TOVAK_SCRIPTS", "") + "/general/zt_get_ip.sh"}, output,
		Poco::Timespan(ADDRESS_SCRIPT_LIMIT_S, 0), MAX_ADDRESS_LINE);
	// The first line is the address; its line end is no part of it.
	std::string address = output.substr(0, output.find('\n'));
	while (!address.empty() && address.back() == '\r') address.pop_back();
	return address;
}

bool TrendLogDocument::streamAll(std::ostream& out)
{
	// Declared outside the try block but filled inside it, so an exception while the writer is
	// created also ends in a false result.
	std::unique_ptr<MarkupFactory> writer;
	bool inTrendLogData = false;
	try
	{
		writer.reset(createMarkupFactory(out));
		AppBase::printLine(std::cout, LogHelper::timeStamp(false) + " TL-PUSHER: StreamAll()");
		writer->header();
		writer->markup(MarkupFactory::BASE_COMPOSITION, "bacnet-2-cloud-trend-log", false, false, BACNET_DT_NULL, false);
		writer->markup(MarkupFactory::BASE_STRING, "app-version", "150928A", true, true, BACNET_DT_NULL, false);
		writer->markup(MarkupFactory::BASE_STRING, "x7hub-user", sendLog.x7hubUser, true, false, BACNET_DT_NULL, false);
		writer->markup(MarkupFactory::BASE_STRING, "site-identifier", sendLog.siteIdentifier, true, false, BACNET_DT_NULL, false);
		writer->markup(MarkupFactory::BASE_STRING, "site-name", sendLog.siteName, true, false, BACNET_DT_NULL, false);
		writer->markup(MarkupFactory::BASE_UNSIGNED, "parent-identifier", std::to_string(sendLog.parentIdentifier), true, false,
			BACNET_DT_NULL, false);
		// An empty result leaves the element out instead of writing an empty address.
		const std::string address = ipAddress();
		if (!address.empty())
			writer->markup(MarkupFactory::BASE_STRING, "ip-address", address, true, false, BACNET_DT_NULL, false);
		writer->markup(MarkupFactory::BASE_COMPOSITION, "app-device", false, false, BACNET_DT_NULL, false);
		// The last argument marks the own device: it is written even without found trend logs, and
		// without a "loggers" list.
		_appDevice.markup(*writer, false, true);
		writer->closeOpenMarkup();
		if (alwaysSendDevices || devicesCollected)
		{
			writer->markup(MarkupFactory::BASE_LIST, "devices", false, false, BACNET_DT_NULL, false);
			const bool several = _collection.devices.size() >= 2;
			bool first = true;
			for (DataDevice& device: _collection.devices)
			{
				device.markup(*writer, several && first, false);
				first = false;
			}
			writer->closeOpenMarkup();
		}
		writer->markup(MarkupFactory::BASE_LIST, "tl-data", false, false, BACNET_DT_NULL, false);
		// From here on reading pages may move last-uploaded times, so a failure has to undo them.
		// Before this point no time has changed and the catch block need not read them back.
		inTrendLogData = true;
		// The number runs on across all logs and devices, so page lists keep distinct names: a
		// first log with two pages takes 1 and 2, the next log starts at 3.
		unsigned int page = 1;
		for (DataDevice& device: _collection.devices)
		{
			for (DataTrendLog& trendLog: device.trendLogs)
			{
				// Once the receiver stopped taking the document, no further page is read.
				if (trendLog.found && !getAndStreamTreandLog(*writer, trendLog, page, out))
					throw Poco::IOException("upload stream failed");
			}
		}
		writer->closeAllOpenMarkups();
		// Buffered output may reach the stream only now, so the stream is checked once more after
		// the flush; the checks after each page cannot see a failure this late.
		writer->flush();
		if (!out.good()) throw Poco::IOException("upload stream failed");
		AppBase::printLine(std::cout, LogHelper::timeStamp(false) + "     TL-PUSHER: Done Stream Data.");
		return true;
	}
	catch (...)
	{
		// The times in memory already cover pages of this incomplete document. Reading the stored
		// ones back lets the next upload send those records again.
		if (inTrendLogData) _collection.dbGetLastRetrievedTimestamps();
		AppBase::printLine(std::cout, LogHelper::timeStamp(false) + "     TL-PUSHER: Shit happened");
		return false;
	}
}

bool TrendLogDocument::readNewPages(DataTrendLog& trendLog, const PageTaker& take)
{
	const ZT::BACnet::Client::DataObjectKey object(trendLog.lastUploaded);
	const ZT::BACnet::Client::DataPropertyKey key(object, PROP_LOG_BUFFER, -1);
	// Records older than startFrom are skipped, even for a log that was never uploaded or was last
	// uploaded long ago.
	if (trendLog.lastUploaded.getUploaded() < _collection.startFrom) trendLog.lastUploaded.setUploaded(_collection.startFrom);

	ZT::BACnet::DataType::BACnetDateTime start;
	start.setTimestamp(trendLog.lastUploaded.getUploaded());
	Range range(start, 134217727);
	for (;;)
	{
		Page result;
		ZT::BACnet::DataError error;
		const int answer = _readRange(key, range, result, &error);
		// No answer ends the log: the pages taken so far stay taken; the rest follows with the next upload.
		if (answer == 0) return true;
		// The exception makes streamAll return false, but it passes through hubEvents to that
		// method's caller.
		if (answer != 1)
			throw Poco::NotImplementedException("error answer to a ReadRange of the log buffer of trend log "
				+ std::to_string(object.getInstance()) + " of device " + std::to_string(object.deviceInstance));
		if (result.getItemCount() != 0)
		{
			// The time moves before the page is handed on, so that a delivery confirmed in take stores it.
			const Poco::Timestamp newest = result.getItems().getLastTimeStamp();
			// A page may yield no usable newest time. Taking over zero would move the mark back to
			// 1970, so the old mark stays.
			if (newest.epochMicroseconds() != 0) trendLog.lastUploaded.setUploaded(newest);
			if (!take(result)) return false;
		}
		// The device sets this flag while records of the requested range remain; a clear flag is
		// the normal end of the loop.
		if (!(result.getFlags() & MORE_ITEMS)) return true;

		const int items = static_cast<int>(result.getItemCount());
		// Only the first request goes by time. Later ones go by sequence number, so records that
		// share a time stamp at a page border are neither lost nor read twice. With 20 items from
		// sequence 101, the next request starts at 121 and its count falls from 134217727 to
		// 134217707.
		if (range.getKind() == RR_BY_TIME)
		{
			int count = range.getCount();
			if (count < 0) count = -count;
			range = Range(RR_BY_SEQUENCE, static_cast<std::uint32_t>(result.getFirstSequence() + items), count - items);
		}
		else if (range.getCount() > 0)
		{
			// Moves on by the page just read: after 15 items from reference 121 the next request
			// starts at 136 with a count smaller by 15.
			range = Range(RR_BY_SEQUENCE, range.getReference() + items, range.getCount() - items);
		}
		else
		{
			range = Range(RR_BY_SEQUENCE, range.getReference(), range.getCount() + items);
		}
	}
}

bool TrendLogDocument::getAndStreamTreandLog(MarkupFactory& writer, DataTrendLog& trendLog, unsigned int& page,
	const std::ostream& out)
{
	// The page is written first and the stream checked afterwards, so a false result means that
	// this page, or one buffered before it, did not get through.
	return readNewPages(trendLog, [&](const Page& result) {
		markupTrendLog(writer, trendLog, result, page);
		return out.good();
	});
}

bool TrendLogDocument::hubEvents(const EventSender& send)
{
	for (DataDevice& device: _collection.devices)
	{
		for (DataTrendLog& trendLog: device.trendLogs)
		{
			if (!trendLog.found) continue;
			const bool delivered = readNewPages(trendLog, [&](const Page& result) {
				// Each page gets a text and a writer of its own, so every event is a complete
				// document that can be read without the others.
				std::ostringstream text;
				{
					// The inner block ends the writer before the text is taken, so whatever it
					// still writes on destruction is part of the event, and it never outlives its
					// stream.
					std::unique_ptr<MarkupFactory> writer(createMarkupFactory(text));
					writer->header();
					writer->markup(MarkupFactory::BASE_SEQUENCE, "", false, false, BACNET_DT_NULL, false);
					writer->markup(MarkupFactory::BASE_STRING, "site-identifier", sendLog.siteIdentifier, true, false, BACNET_DT_NULL, false);
					writer->markup(MarkupFactory::BASE_LIST, "tl-data", false, false, BACNET_DT_NULL, false);
					// Starts at 1 for each event, because page names need to differ only within
					// one document.
					unsigned int page = 1;
					markupTrendLog(*writer, trendLog, result, page);
					writer->closeAllOpenMarkups();
					writer->flush();
				}
				return send(text.str());
			});
			if (!delivered) return false;
		}
	}
	return true;
}

void TrendLogDocument::markupTrendLog(MarkupFactory& writer, const DataTrendLog& trendLog, const Page& result,
	unsigned int& page) const
{
	// Returning before the page number is used keeps the numbering free of gaps.
	if (result.getItemCount() == 0) return;
	// This receiver gets a numbered list per page with one entry per channel, each holding the
	// channel's identifier and the page's records. The Azure form below writes flat elements
	// without a page number, and for the other receiver types nothing is written.
	if (receiverType == RECEIVER_ULVENOR)
	{
		writer.markup(MarkupFactory::BASE_LIST, std::to_string(page++), false, false, BACNET_DT_NULL, false);
		const bool several = trendLog.channels.size() >= 2;
		unsigned int i = 1;
		for (const DataChannel& channel: trendLog.channels)
		{
			writer.markup(MarkupFactory::BASE_COMPOSITION, std::to_string(i), false, several && i == 1, BACNET_DT_NULL, false);
			std::string hex;
			channel.reference.getHexIdentifier(channel.deviceIdentifier, hex);
			writer.markup(MarkupFactory::BASE_OCTET_STRING, "unique-idetnifier", hex, true, false, BACNET_DT_NULL, false);
			result.getItems().markup(writer, "values", false, result.getItems().getType());
			writer.closeOpenMarkup();
			++i;
		}
		writer.closeOpenMarkup();
	}
	else if (receiverType == RECEIVER_MS_AZURE)
	{
		writer.markup(MarkupFactory::BASE_UNSIGNED, "tl-device-id",
			std::to_string(trendLog.lastUploaded.getDeviceIdentifier().getInstance()), true, false, BACNET_DT_NULL, false);
		writer.markup(MarkupFactory::BASE_UNSIGNED, "tl-object-id",
			std::to_string(trendLog.lastUploaded.getObjectIdentifier().getInstance()), true, false, BACNET_DT_NULL, false);
		// Only the first channel is named as the source. The check is needed because front() on an
		// empty vector is undefined.
		if (!trendLog.channels.empty()) trendLog.channels.front().reference.markupForAzure(writer, "logged-from");
		result.getItems().markup(writer, "values", true, result.getItems().getType());
	}
}

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT
