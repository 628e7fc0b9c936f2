// The trend logs' record files, against a real SQLite file revised from db/dbRevisions.sql installed as pDB and a
// record file in a temporary TOVAK_TL:
// - records appended per second: one sample stored with its file write and its two count updates, commits grouped
//   by the device's maximum commit time-out of 1 s as configured controllers do ("items" are records);
// - ReadRange answers per second over a full log of 10,000 records: by position into the stack's 1476-octet
//   answer buffer (as a peer reads it), by position into a vector (as the controller's own client reads it, 100
//   records), and by time from the middle of the log, whose search reads the file record by record ("items" are
//   records answered);
// - the trend-log pusher's upload of a log of 100,000 records to an FTP server (pyftpdlib, started here): pages of
//   100 records read by position, each record written through the JSON markup writer, gzip-compressed, straight
//   onto the data connection ("items" are records uploaded; the counters give the resident memory when the upload
//   starts and the most seen while it runs, sampled at every page).

#include "ZT_BACnetServer/Objects/KemObjectDevice.h"
#include "ZT_BACnetServer/Objects/KemObjectTrendLog.h"

#include "TestSupport.h"

#include "ZT_BACnetApps/Vendor4242/TrendLogPusher/TrendLogDelivery.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/AutoPtr.h>
#include <Poco/DateTime.h>
#include <Poco/Environment.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/File.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>

#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::Server::KemObject;
using ZT::BACnet::Server::KemObjectDevice;
using ZT::BACnet::Server::KemObjectTrendLog;

namespace {

const std::uint32_t LOG_SIZE = 10000;
const Poco::Timestamp BASE = Poco::DateTime(2025, 1, 1).timestamp();

/// A Trend Log of the given buffer size under a Device object, on rows of the database.
class Setup
{
public:
	explicit Setup(const ZT::Test::TestDatabase& db, std::uint32_t bufferSize)
	{
		static int nextRow = 100;
		const int deviceRow = nextRow++;
		const int logRow = nextRow++;
		Poco::File(db.dir().file("tl")).createDirectories();
		Poco::Environment::set("TOVAK_TL", db.dir().file("tl"));
		db.exec("INSERT OR IGNORE INTO bn_device (id_bn_device, max_commit_timeout_sec, enabled) VALUES (1, 1, 1)");
		KemObject::_idBnDevice = 1;
		KemObject::_maxCommitTimeoutMilliSec = -1;
		addObject(db, deviceRow, 8, 4242, {{77, "'Controller'"}});
		addObject(db, logRow, 20, logRow, {{77, "'Log'"}, {133, "'0'"}, {126, "'" + std::to_string(bufferSize) + "'"},
			{141, "'0'"}, {145, "'0'"}, {197, "'0'"}, {144, "'0'"}, {134, "'6000'"}, {131, "NULL"}, {111, "NULL"},
			{36, "'0'"}, {140, "'0'"}});
		device = new KemObjectDevice(deviceRow, 4242);
		device->setParentDeviceObject(device.get());
		device->afterConstructMustCall();
		log = new KemObjectTrendLog(logRow, logRow);
		log->setParentDeviceObject(device.get());
		log->afterConstructMustCall();
		log->afterAllRetrieved();
	}

	~Setup()
	{
		log = nullptr;
		device = nullptr;
	}

	static void addObject(const ZT::Test::TestDatabase& db, int row, int type, int instance,
		const std::vector<std::pair<int, std::string>>& properties)
	{
		db.exec("INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES ("
			+ std::to_string(row) + ",1," + std::to_string(type) + "," + std::to_string(instance) + ")");
		for (const auto& property: properties)
		{
			db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
				"SELECT " + std::to_string(row) + ", id_bn_properties_in_object, -1, " + property.second
				+ " FROM bn_properties_in_object WHERE id_bn_object_type=" + std::to_string(type)
				+ " AND id_bn_property_type=" + std::to_string(property.first));
		}
	}

	static BACnetLogRecord sample(std::uint32_t i)
	{
		BACnetLogRecord record;
		record.setTimestamp(BASE + static_cast<Poco::Timestamp::TimeDiff>(i) * 1000000);
		record.setReal(static_cast<float>(i % 1000) / 10);
		record.setStatusFlags(BACnetLogRecord::STATUS_FLAGS_PRESENT);
		return record;
	}

	Poco::AutoPtr<KemObjectDevice> device;
	Poco::AutoPtr<KemObjectTrendLog> log;
};

const ZT::Test::TestDatabase* pDatabase = nullptr;

void BM_AppendRecord(benchmark::State& state)
{
	Setup setup(*pDatabase, LOG_SIZE);
	std::uint32_t i = 0;
	for (auto _: state)
	{
		if (!setup.log->appendLogRec(Setup::sample(i++)))
		{
			state.SkipWithError("a record was not stored");
			return;
		}
	}
	state.SetItemsProcessed(state.iterations());
}

/// A full log of LOG_SIZE records, filled once.
Setup& fullLog()
{
	static Setup setup(*pDatabase, LOG_SIZE);
	static bool filled = false;
	if (!filled)
	{
		for (std::uint32_t i = 0; i < LOG_SIZE; ++i)
			setup.log->appendLogRec(Setup::sample(i));
		filled = true;
	}
	return setup;
}

BACnet_Read_Range_Data request(KemObject& log, int type, std::int32_t count)
{
	BACnet_Read_Range_Data rr{};
	rr.object_type = log.getObjectType();
	rr.object_instance = static_cast<std::uint32_t>(log.getInstance());
	rr.object_property = PROP_LOG_BUFFER;
	rr.array_index = BACNET_ARRAY_ALL;
	rr.RequestType = type;
	rr.Count = count;
	return rr;
}

void BM_ReadRangeByPositionIntoAnswer(benchmark::State& state)
{
	Setup& setup = fullLog();
	std::uint8_t apdu[1476];
	std::uint32_t position = 1;
	std::int64_t records = 0;
	for (auto _: state)
	{
		BACnet_Read_Range_Data rr = request(*setup.log, RR_BY_POSITION, 1000);
		// The overhead of an acknowledgement of a Trend Log's log-buffer.
		rr.Overhead = 20;
		rr.Range.RefIndex = position;
		benchmark::DoNotOptimize(setup.log->readRangeHandler(rr, apdu, nullptr));
		records += rr.ItemCount;
		position = position + rr.ItemCount > LOG_SIZE ? 1 : position + rr.ItemCount;
	}
	state.SetItemsProcessed(records);
	state.SetLabel(std::to_string(records / std::max<std::int64_t>(1, state.iterations())) + " records per answer");
}

void BM_ReadRangeByPositionIntoVector(benchmark::State& state)
{
	Setup& setup = fullLog();
	std::uint32_t position = 1;
	std::int64_t records = 0;
	for (auto _: state)
	{
		BACnet_Read_Range_Data rr = request(*setup.log, RR_BY_POSITION, 100);
		rr.Range.RefIndex = position;
		std::vector<BACnetLogRecord> answer;
		setup.log->readRangeHandlerDirect(rr, answer);
		records += static_cast<std::int64_t>(answer.size());
		position = position + 100 > LOG_SIZE ? 1 : position + 100;
	}
	state.SetItemsProcessed(records);
}

void BM_ReadRangeByTimeFromTheMiddle(benchmark::State& state)
{
	Setup& setup = fullLog();
	ZT::BACnet::DataType::BACnetDateTime middle;
	middle.setTimestamp(BASE + static_cast<Poco::Timestamp::TimeDiff>(LOG_SIZE / 2) * 1000000);
	std::int64_t records = 0;
	for (auto _: state)
	{
		BACnet_Read_Range_Data rr = request(*setup.log, RR_BY_TIME, 100);
		rr.Range.RefTime = middle;
		std::vector<BACnetLogRecord> answer;
		setup.log->readRangeHandlerDirect(rr, answer);
		records += static_cast<std::int64_t>(answer.size());
	}
	state.SetItemsProcessed(records);
}

const std::uint32_t UPLOAD_LOG_SIZE = 100000;

long residentKb()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line))
		if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
	return 0;
}

void BM_UploadToFtp(benchmark::State& state)
{
	using namespace ZT::BACnet::App::Vendor4242::TrendLogPusher;
	static Setup setup(*pDatabase, UPLOAD_LOG_SIZE);
	static bool filled = false;
	if (!filled)
	{
		for (std::uint32_t i = 0; i < UPLOAD_LOG_SIZE; ++i)
			setup.log->appendLogRec(Setup::sample(i));
		filled = true;
	}
	Poco::File(pDatabase->dir().file("ftp")).createDirectories();
	Poco::Pipe serverOutput;
	Poco::ProcessHandle server = Poco::Process::launch("/usr/bin/python3",
		{std::string(ZT_SOURCE_DIR) + "/ZT_BACnetApps/tests/ftp_receiver.py", pDatabase->dir().file("ftp"), "tl", "bench"}, nullptr,
		&serverOutput, nullptr);
	Poco::PipeInputStream serverLines(serverOutput);
	std::string word;
	int port = 0;
	serverLines >> word >> port;
	if (word != "listening" || port == 0)
	{
		Poco::Process::kill(server);
		state.SkipWithError("the FTP server did not start");
		return;
	}
	const DataFtpServer ftp{"127.0.0.1:" + std::to_string(port), "tl", "bench", ""};

	std::int64_t records = 0;
	long rssStart = 0;
	long rssMax = 0;
	int upload = 0;
	for (auto _: state)
	{
		rssStart = residentKb();
		rssMax = rssStart;
		const int result = uploadToFtp(ftp, "tl_bench_" + std::to_string(upload++) + ".gz", true, [&](std::ostream& out) {
			using ZT::BACnet::WS::MarkupFactory;
			ZT::BACnet::WS::MarkupFactoryJSON writer(out, Poco::DeflatingStreamBuf::STREAM_GZIP, false, false);
			writer.header();
			writer.markup(MarkupFactory::BASE_LIST, "tl-data", false, false, BACNET_DT_NULL, true);
			std::uint32_t position = 1;
			while (position <= UPLOAD_LOG_SIZE)
			{
				BACnet_Read_Range_Data rr = request(*setup.log, RR_BY_POSITION, 100);
				rr.Range.RefIndex = position;
				std::vector<BACnetLogRecord> page;
				setup.log->readRangeHandlerDirect(rr, page);
				if (page.empty()) break;
				for (const BACnetLogRecord& record: page)
				{
					writer.markup(MarkupFactory::BASE_COMPOSITION, std::to_string(position++), false, false, BACNET_DT_NULL);
					writer.markup(MarkupFactory::BASE_DATE_TIME, "timestamp",
						Poco::DateTimeFormatter::format(record.getTimestamp(), Poco::DateTimeFormat::ISO8601_FRAC_FORMAT), true, false,
						BACNET_DT_NULL);
					writer.markup(MarkupFactory::BASE_REAL, "log-datum", std::to_string(record.getReal(true)), true, false, BACNET_DT_NULL);
					writer.closeOpenMarkup();
				}
				records += static_cast<std::int64_t>(page.size());
				rssMax = std::max(rssMax, residentKb());
			}
			writer.closeAllOpenMarkups();
			writer.flush();
			return position > UPLOAD_LOG_SIZE && out.good();
		});
		if (result != 1)
		{
			Poco::Process::kill(server);
			state.SkipWithError("the upload failed");
			return;
		}
	}
	Poco::Process::kill(server);
	server.wait();
	state.SetItemsProcessed(records);
	state.counters["rss_start_kB"] = static_cast<double>(rssStart);
	state.counters["rss_max_kB"] = static_cast<double>(rssMax);
}

BENCHMARK(BM_AppendRecord)->Name("TrendLog/AppendRecord")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRangeByPositionIntoAnswer)->Name("TrendLog10000/ReadRangeByPosition/Answer1476")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRangeByPositionIntoVector)->Name("TrendLog10000/ReadRangeByPosition/Vector100")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRangeByTimeFromTheMiddle)->Name("TrendLog10000/ReadRangeByTime/Middle100")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadToFtp)->Name("TrendLogPusher100000/UploadToFtp/JsonGzip")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	const ZT::Test::TestDatabase database;
	pDatabase = &database;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
