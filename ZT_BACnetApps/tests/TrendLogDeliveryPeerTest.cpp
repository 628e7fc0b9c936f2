// Delivery of trend-log documents to real receivers: pyftpdlib as the FTP server (plain and explicit FTPS),
// mosquitto with a TLS listener as the hub's MQTT endpoint, events read back with mosquitto_sub. The
// receivers are stopped in the middle of an upload, and every record must arrive in exactly one complete
// document or event across the failures.

#include "ZT_BACnetApps/Vendor4242/TrendLogPusher/TrendLogDelivery.h"

#include "MosquittoBroker.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <azure_iot/iothub_client.h>

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>

using namespace ZT::BACnet::App::Vendor4242::TrendLogPusher;
using ZT::Test::MosquittoBroker;
using ZT::Test::TempDir;
using ZT::Test::ToolProcess;

namespace {

const std::string SCRIPT_DIR = std::string(ZT_SOURCE_DIR) + "/ZT_BACnetApps/tests/";

// Trend logs of numbered records with their upload times: the times the document writer advances in
// memory and the stored ones that a reload puts back.
class LedgerTimes: public UploadTimes
{
public:
	LedgerTimes(std::size_t logs, int records): advanced(logs, 0), stored(logs, 0), recordCount(records) {}

	void store() override { stored = advanced; }
	void reload() override { advanced = stored; }

	// One log's records after its advanced time, each on a line of its own, advancing the time as it goes.
	bool writeLog(std::size_t log, std::ostream& out, const std::function<void(int)>& afterRecord = {})
	{
		while (advanced[log] < recordCount)
		{
			const int record = ++advanced[log];
			out << "log " << log << " record " << record << "\n";
			if (afterRecord) afterRecord(record);
			if (!out) return false;
		}
		return true;
	}

	std::vector<int> advanced;
	std::vector<int> stored;
	int recordCount;
};

// Every record of every complete document (those that reached their end line), counted.
std::map<std::string, int> recordsInCompleteDocuments(const std::vector<std::string>& documents)
{
	std::map<std::string, int> seen;
	for (const std::string& document: documents)
	{
		if (document.size() < 4 || document.compare(document.size() - 4, 4, "end\n") != 0) continue;
		std::istringstream lines(document);
		std::string line;
		while (std::getline(lines, line))
			if (line != "end") ++seen[line];
	}
	return seen;
}

void expectEveryRecordOnce(const std::map<std::string, int>& seen, std::size_t logs, int records)
{
	EXPECT_EQ(logs * static_cast<std::size_t>(records), seen.size());
	for (const auto& [record, count]: seen) EXPECT_EQ(1, count) << record;
}

class FtpReceiver
{
public:
	explicit FtpReceiver(const std::vector<std::string>& tls = {})
	{
		std::vector<std::string> args{SCRIPT_DIR + "ftp_receiver.py", root.path(), "tl", "pw-1"};
		args.insert(args.end(), tls.begin(), tls.end());
		process = std::make_unique<ToolProcess>("/usr/bin/python3", args);
		port = process->waitForNumberAfter("listening ", 60000);
		EXPECT_NE(port, 0) << process->output();
	}

	std::vector<std::string> files() const
	{
		std::vector<std::string> contents;
		for (Poco::DirectoryIterator it(root.path()), end; it != end; ++it)
		{
			std::ifstream in(it->path());
			contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		}
		return contents;
	}

	DataFtpServer server(const std::string& scheme = "") const
	{
		return DataFtpServer{scheme + "127.0.0.1:" + std::to_string(port), "tl", "pw-1", ""};
	}

	TempDir root;
	std::unique_ptr<ToolProcess> process;
	int port = 0;
};

class FtpDelivery: public ::testing::Test
{
protected:
	FtpDelivery() { std::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(FtpDelivery, ADocumentIsStoredUnderItsNameAndTheTimesAreStored)
{
	FtpReceiver receiver;
	LedgerTimes times(2, 3);
	const int result = settleUpload(uploadToFtp(receiver.server(), "tl_A1_170305_140709123.json", false,
		                                [&](std::ostream& out) { return times.writeLog(0, out) && times.writeLog(1, out) && (out << "end\n"); }),
		times);
	EXPECT_EQ(1, result);
	EXPECT_EQ((std::vector<int>{3, 3}), times.stored);
	EXPECT_TRUE(Poco::File(receiver.root.file("tl_A1_170305_140709123.json")).exists());
	EXPECT_EQ(1u, receiver.files().size()) << "the temporary name is gone";
	expectEveryRecordOnce(recordsInCompleteDocuments(receiver.files()), 2, 3);
}

TEST_F(FtpDelivery, XmlJsonAndGzipDocumentsArriveWholeAndParse)
{
	using ZT::BACnet::WS::MarkupFactory;
	ZT::Test::TestDatabase db; // the markup writer's catalogue
	FtpReceiver receiver;
	struct Case
	{
		int format, compression;
		const char* check; // the command that puts the document on standard output
	};
	// Each document must parse and hold all 1000 records.
	const char* const xmlCount = "test \"$(xmllint --xpath 'count(//*[local-name()=\"Composition\"])' -)\" = 1000";
	const char* const jsonCount = "jq -e 'length == 1000' >/dev/null";
	const Case cases[] = {{0, 0, "cat \"$0\" | "}, {1, 0, "cat \"$0\" | "}, {1, 1, "gzip -dc \"$0\" | "}, {0, 1, "gzip -dc \"$0\" | "}};
	int n = 0;
	for (const Case& c: cases)
	{
		const std::string name = uploadFileName("T" + std::to_string(n++), Poco::Timestamp(), c.format, c.compression);
		const int result = uploadToFtp(receiver.server(), name, c.compression != 0, [&](std::ostream& out) {
			std::unique_ptr<MarkupFactory> writer;
			if (c.format == 1)
				writer = c.compression ? std::make_unique<ZT::BACnet::WS::MarkupFactoryJSON>(out, Poco::DeflatingStreamBuf::STREAM_GZIP, false, false)
				                       : std::make_unique<ZT::BACnet::WS::MarkupFactoryJSON>(out, false, false);
			else
				writer = c.compression ? std::make_unique<ZT::BACnet::WS::MarkupFactoryXML>(out, Poco::DeflatingStreamBuf::STREAM_GZIP, false, false)
				                       : std::make_unique<ZT::BACnet::WS::MarkupFactoryXML>(out, false, false);
			writer->header();
			writer->markup(MarkupFactory::BASE_LIST, "tl-data", false, false, BACNET_DT_NULL, true);
			for (int record = 1; record <= 1000; ++record)
			{
				writer->markup(MarkupFactory::BASE_COMPOSITION, std::to_string(record), false, false, BACNET_DT_NULL);
				writer->markup(MarkupFactory::BASE_REAL, "log-datum", std::to_string(record / 10.0), true, false, BACNET_DT_NULL);
				writer->closeOpenMarkup();
			}
			writer->closeAllOpenMarkups();
			writer.reset(); // ends the compressed stream
			return true;
		});
		EXPECT_EQ(1, result) << name;
		ToolProcess check("sh", {"-c", std::string(c.check) + (c.format == 1 ? jsonCount : xmlCount), receiver.root.file(name)});
		EXPECT_EQ(0, check.wait(20000)) << name << ": " << check.output();
	}
}

TEST_F(FtpDelivery, AServerKilledMidUploadLosesNoRecordAndRepeatsNoneInCompleteDocuments)
{
	const int records = 20000;
	LedgerTimes times(1, records);
	std::vector<std::string> documents;
	{
		FtpReceiver receiver;
		testing::internal::CaptureStderr();
		const int result = settleUpload(uploadToFtp(receiver.server(), "tl_first.json", false,
			                                [&](std::ostream& out) {
				                                return times.writeLog(0, out,
					                                       [&](int record) {
						                                       if (record == 100)
						                                       {
							                                       out.flush();
							                                       receiver.process->terminate();
							                                       receiver.process->wait(5000);
						                                       }
					                                       })
					                                && (out << "end\n");
			                                }),
			times);
		const std::string errors = testing::internal::GetCapturedStderr();
		EXPECT_EQ(0, result);
		EXPECT_EQ(std::string::npos, errors.find("pw-1"));
		EXPECT_EQ(0, times.advanced[0]) << "the failed upload's records are offered again";
		documents = receiver.files();
		EXPECT_FALSE(Poco::File(receiver.root.file("tl_first.json")).exists()) << "no truncated document under its name";
	}
	FtpReceiver again;
	EXPECT_EQ(1, settleUpload(uploadToFtp(again.server("ftp://"), "tl_second.json", false,
		                          [&](std::ostream& out) { return times.writeLog(0, out) && (out << "end\n"); }),
		             times));
	for (const std::string& document: again.files()) documents.push_back(document);
	expectEveryRecordOnce(recordsInCompleteDocuments(documents), 1, records);
}

TEST_F(FtpDelivery, AnUnfinishedDocumentIsAbortedRemovedAndItsTimesReloaded)
{
	FtpReceiver receiver;
	LedgerTimes times(1, 5);
	std::string failure;
	testing::internal::CaptureStderr();
	EXPECT_EQ(0, settleUpload(uploadToFtp(receiver.server(), "tl_x.json", false,
		                          [&](std::ostream& out) { return times.writeLog(0, out) && false; }, &failure),
		             times));
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(0, times.advanced[0]);
	EXPECT_TRUE(receiver.files().empty()) << "neither the document nor its temporary file";
	EXPECT_EQ("the document could not be written completely", failure);
}

TEST_F(FtpDelivery, AWrongPasswordOrNoServerFailsWithoutNamingThePassword)
{
	FtpReceiver receiver;
	LedgerTimes times(1, 5);
	DataFtpServer wrong = receiver.server();
	wrong.password = "not-the-password";
	std::string refused, unreachable;
	testing::internal::CaptureStderr();
	EXPECT_EQ(0, settleUpload(uploadToFtp(wrong, "tl_y.json", false, [&](std::ostream& out) { return times.writeLog(0, out); }, &refused), times));
	DataFtpServer nobody{"127.0.0.1:1", "tl", "pw-1", ""};
	EXPECT_EQ(0, uploadToFtp(nobody, "tl_z.json", false, [&](std::ostream& out) { return times.writeLog(0, out); }, &unreachable));
	const std::string errors = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, errors.find(" FTP upload exited with POCO-exception")) << errors;
	EXPECT_NE(std::string::npos, errors.find(" FTP Session Creation exited with POCO-exception")) << errors;
	EXPECT_EQ(std::string::npos, errors.find("not-the-password"));
	EXPECT_EQ(0, times.advanced[0]);
	// The server's refusal and the failed connection, as the log gets them.
	EXPECT_EQ(0u, refused.find("upload: ")) << refused;
	EXPECT_NE(std::string::npos, refused.find("530")) << refused;
	EXPECT_EQ(0u, unreachable.find("connect: ")) << unreachable;
	for (const std::string* text: {&refused, &unreachable}) EXPECT_EQ(std::string::npos, text->find("pw")) << *text;
	EXPECT_EQ("ftp://127.0.0.1:1", ftpServerName(nobody));
	EXPECT_EQ("ftps://example.org:990", ftpServerName(DataFtpServer{"ftps://user:pass@example.org:990/in", "", "", ""}));
}

TEST_F(FtpDelivery, AnFtpsServerReceivesTheDocumentOverTls)
{
	MosquittoBroker authority({}, true); // lends its test authority and server certificate
	const std::string certDir = authority.caFile().substr(0, authority.caFile().rfind('/'));
	FtpReceiver receiver({certDir + "/server.pem", certDir + "/server.key"});
	LedgerTimes times(1, 4);
	EXPECT_EQ(1, settleUpload(uploadToFtp(receiver.server("ftps://"), "tl_tls.json.gz", true,
		                          [&](std::ostream& out) { return times.writeLog(0, out) && (out << "end\n"); }, nullptr, authority.caFile()),
		             times));
	expectEveryRecordOnce(recordsInCompleteDocuments(receiver.files()), 1, 4);
	// A server the trust store does not vouch for gets nothing.
	LedgerTimes other(1, 4);
	testing::internal::CaptureStderr();
	EXPECT_EQ(0, uploadToFtp(receiver.server("ftps://"), "tl_untrusted.json", true, [&](std::ostream& out) { return other.writeLog(0, out); },
		             nullptr, "/etc/ssl/certs/ca-certificates.crt"));
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(1u, receiver.files().size());
}

TEST(HubDelivery, ABrokerRestartedMidUploadLosesNoRecordAndConfirmedEventsAreNotSentAgain)
{
	const std::string key = "c2VjcmV0LWRldmljZS1rZXktZm9yLXRlc3Rz";
	LedgerTimes times(3, 4);
	std::vector<std::string> events;

	MosquittoBroker broker({}, true);
	const std::string connection = "HostName=localhost:" + std::to_string(broker.port()) + ";DeviceId=pusher;SharedAccessKey=" + key;
	platform_set_trust_store(broker.caFile().c_str());
	auto subscribe = [&] {
		auto subscriber = std::make_unique<ToolProcess>("mosquitto_sub",
			std::vector<std::string>{"-h", "127.0.0.1", "-p", std::to_string(broker.port()), "--cafile", broker.caFile(), "-t", "devices/#", "-q", "1"});
		EXPECT_TRUE(broker.waitForLog("SUBSCRIBE", 10000));
		return subscriber;
	};
	auto subscriber = subscribe();
	// One event per log with new records, in order; the broker stops after the first event was confirmed, so
	// that the second gets no PUBACK, and starts again after the failed upload.
	bool stopped = false;
	auto source = [&](const EventSender& send) {
		for (std::size_t log = 0; log < times.advanced.size(); ++log)
		{
			if (log == 1 && !stopped)
			{
				subscriber->waitForOutput("end", 5000);
				events.push_back(subscriber->output());
				broker.stop();
				stopped = true;
			}
			std::ostringstream out;
			times.writeLog(log, out);
			if (out.str().empty()) continue;
			out << "end";
			if (!send(out.str())) return false;
		}
		return true;
	};
	testing::internal::CaptureStdout();
	std::string failure;
	EXPECT_EQ(0, settleUpload(uploadToHub(connection, source, times, &failure), times));
	EXPECT_NE(std::string::npos, failure.find("hub")) << failure;
	EXPECT_EQ(std::string::npos, failure.find(key)) << failure;
	const std::string console = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos, console.find("TL-Uploader: SendEvent() to Azure Server \"localhost:")) << console;
	EXPECT_EQ(std::string::npos, console.find(key));
	EXPECT_EQ((std::vector<int>{4, 0, 0}), times.stored);
	EXPECT_EQ(times.stored, times.advanced);

	broker.start();
	subscriber = subscribe();
	EXPECT_EQ(1, settleUpload(uploadToHub(connection, source, times), times));
	EXPECT_TRUE(subscriber->waitForOutput("end", 5000, 2)) << subscriber->output();
	events.push_back(subscriber->output());
	platform_set_trust_store(nullptr);

	std::vector<std::string> documents;
	for (const std::string& output: events)
	{
		std::istringstream in(output);
		std::string document, line;
		while (std::getline(in, line))
		{
			document += line + "\n";
			if (line.size() >= 3 && line.compare(line.size() - 3, 3, "end") == 0)
			{
				documents.push_back(document);
				document.clear();
			}
		}
	}
	expectEveryRecordOnce(recordsInCompleteDocuments(documents), 3, 4);
}

} // namespace
