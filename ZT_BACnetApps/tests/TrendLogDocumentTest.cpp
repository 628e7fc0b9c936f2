// The trend-log pusher's upload document: its head with the controller's address, and how the records of a
// trend log are paged through ReadRange until the device has no more or stops answering.

#include "Vendor4242/TrendLogPusher/TrendLogDocument.h"
#include "ZT_BACnetApps/Vendor4242/TrendLogPusher/TrendLogDelivery.h"

#include "ChildState.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetLogRecord.h"

#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <bacnet-stack/readrange.h>

#include <deque>
#include <iostream>
#include <memory>
#include <sstream>

using namespace ZT::BACnet::App::Vendor4242::TrendLogPusher;
using ZT::BACnet::Client::DataObjectKey;
using ZT::BACnet::Client::DataPropertyKey;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::ValueContainer;

namespace {

const Poco::Timestamp::TimeVal SECOND = 1000000;

ObjectIdentifier object(BACNET_OBJECT_TYPE type, unsigned int instance)
{
	return ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance));
}

// A stream buffer that takes everything until it is told to fail, as a data connection the receiver closed.
class BreakingBuffer: public std::streambuf
{
public:
	bool broken = false;
	std::string taken;

protected:
	int_type overflow(int_type c) override
	{
		if (broken) return traits_type::eof();
		if (c != traits_type::eof()) taken.push_back(static_cast<char>(c));
		return traits_type::not_eof(c);
	}
};

class UploadDocument: public ::testing::Test
{
protected:
	struct Answer
	{
		int result;
		TrendLogDocument::Page page;
	};

	UploadDocument():
		collection([this](const ValueContainer& value) { stored = value; }, [this](ValueContainer& value) { value = stored; }),
		appDevice(4242),
		document(collection, appDevice, [this](const DataPropertyKey&, const TrendLogDocument::Range& range,
			TrendLogDocument::Page& page, ZT::BACnet::DataError*) {
			ranges.push_back(range);
			if (answers.empty()) return 0;
			Answer answer = answers.front();
			answers.pop_front();
			page = answer.page;
			if (afterAnswer) afterAnswer();
			return answer.result;
		})
	{
		scripts = db.dir().file("scripts");
		Poco::File(scripts + "/general").createDirectories();
		Poco::Environment::set("TOVAK_SCRIPTS", scripts);
		document.markupFormat = 1;
		DataDevice device(100);
		DataTrendLog log(DataObjectKey(100, OBJECT_TRENDLOG, 5), Poco::Timestamp(0));
		log.found = true;
		log.channels.emplace_back(object(OBJECT_DEVICE, 100),
			BACnetDeviceObjectPropertyReference(object(OBJECT_ANALOG_INPUT, 1), PROP_PRESENT_VALUE, BACNET_ARRAY_ALL,
				object(OBJECT_DEVICE, 100)));
		device.trendLogs.push_back(log);
		collection.devices.push_back(device);
		collection.dbUpdateLastRetrievedTimestamps();
		testing::internal::CaptureStdout();
	}

	~UploadDocument() override
	{
		// The console lines are the document writer's; a failure's own text is among them.
		const std::string console = testing::internal::GetCapturedStdout();
		if (HasFailure()) std::cerr << console;
	}

	// A page of real log records at the given seconds.
	static Answer page(unsigned char flags, int firstSequence, std::vector<Poco::Timestamp::TimeVal> seconds)
	{
		std::vector<BACnetLogRecord> records;
		for (auto s: seconds)
		{
			BACnetLogRecord record;
			record.setTimestamp(Poco::Timestamp(s * SECOND));
			record.setReal(21.5f);
			records.push_back(record);
		}
		Answer answer{1, TrendLogDocument::Page(flags, static_cast<unsigned int>(records.size()), firstSequence, RR_BY_SEQUENCE)};
		if (records.size() == 1) answer.page.getItems().setValue(records.front(), nullptr);
		else answer.page.getItems().setValue(records, nullptr);
		return answer;
	}

	// The JSON document as an object (the writer leaves out the enclosing braces of its document element).
	Poco::JSON::Object::Ptr parsed(const std::string& text)
	{
		Poco::JSON::Parser parser;
		return parser.parse("{" + text + "}").extract<Poco::JSON::Object::Ptr>()->getObject("bacnet-2-cloud-trend-log");
	}

	Poco::Timestamp::TimeVal uploadedSeconds() const
	{
		return collection.devices.at(0).trendLogs.at(0).lastUploaded.getUploaded().epochMicroseconds() / SECOND;
	}

	ZT::Test::TestDatabase db;
	std::string scripts;
	ValueContainer stored;
	TrendLogCollection collection;
	DataDevice appDevice;
	std::deque<Answer> answers;
	std::vector<TrendLogDocument::Range> ranges;
	std::function<void()> afterAnswer;
	TrendLogDocument document;
};

TEST_F(UploadDocument, PagesFollowBySequenceNumberAndEndAtTheFirstUnansweredRequest)
{
	answers.push_back(page(4, 1, {100, 101}));
	answers.push_back(page(4, 3, {102}));
	// The third request goes unanswered although the device had said more items follow.
	std::ostringstream out;
	ASSERT_TRUE(document.streamAll(out));

	ASSERT_EQ(3u, ranges.size());
	EXPECT_EQ(RR_BY_TIME, ranges[0].getKind());
	EXPECT_EQ(134217727, ranges[0].getCount());
	EXPECT_EQ(RR_BY_SEQUENCE, ranges[1].getKind());
	EXPECT_EQ(3u, ranges[1].getReference());
	EXPECT_EQ(134217725, ranges[1].getCount());
	EXPECT_EQ(4u, ranges[2].getReference());
	EXPECT_EQ(134217724, ranges[2].getCount());
	// The log's time moves to its newest record written, in memory only.
	EXPECT_EQ(102, uploadedSeconds());

	auto data = parsed(out.str())->getObject("tl-data");
	ASSERT_TRUE(data) << out.str();
	EXPECT_TRUE(data->has("1"));
	EXPECT_TRUE(data->has("2"));
	EXPECT_FALSE(data->has("3"));
	// Device 100, Analog Input 1, present-value, whole value.
	EXPECT_EQ("020000640000000100000055FFFFFFFF", data->getObject("2")->getObject("1")->getValue<std::string>("unique-idetnifier"));
}

TEST_F(UploadDocument, AnErrorAnswerEndsTheDocumentAndPutsTheStoredTimesBack)
{
	answers.push_back(page(4, 1, {100, 101}));
	answers.push_back(Answer{2, TrendLogDocument::Page()});
	std::ostringstream out;
	EXPECT_FALSE(document.streamAll(out));
	EXPECT_EQ(0, uploadedSeconds());
	EXPECT_EQ(2u, ranges.size());
}

TEST_F(UploadDocument, ALogWithoutNewRecordsWritesNothingAndKeepsItsTime)
{
	answers.push_back(Answer{1, TrendLogDocument::Page()});
	std::ostringstream out;
	ASSERT_TRUE(document.streamAll(out));
	EXPECT_EQ(1u, ranges.size());
	EXPECT_EQ(0u, parsed(out.str())->getObject("tl-data")->size()) << out.str();
	EXPECT_EQ(0, uploadedSeconds());
	EXPECT_FALSE(parsed(out.str())->has("devices")) << "no collection since the last upload";
}

TEST_F(UploadDocument, TheAddressLineIsWrittenWithoutItsLineEndAndLeftOutWhenThereIsNone)
{
	const struct
	{
		const char* what;
		const char* script;  // nullptr: no script
		const char* address; // nullptr: no element
	} cases[] = {
		{"a line with its end", "printf '192.0.2.17\\n'", "192.0.2.17"},
		{"a line ended by CR LF", "printf '192.0.2.18\\r\\n'", "192.0.2.18"},
		{"no output", "true", nullptr},
		{"no script", nullptr, nullptr},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		const std::string path = scripts + "/general/zt_get_ip.sh";
		if (Poco::File(path).exists()) Poco::File(path).remove(false);
		if (c.script)
		{
			Poco::FileOutputStream(path) << "#!/bin/sh\n" << c.script << "\n";
			Poco::File(path).setExecutable(true);
		}
		std::ostringstream out;
		ASSERT_TRUE(document.streamAll(out));
		auto head = parsed(out.str());
		if (c.address) EXPECT_EQ(c.address, head->getValue<std::string>("ip-address")) << out.str();
		else EXPECT_FALSE(head->has("ip-address")) << out.str();
	}
}

TEST_F(UploadDocument, TheAddressScriptStartsWithNoDescriptorAndNoBlockedOrIgnoredSignal)
{
	const std::string record = scripts + "/record";
	ZT::Test::ChildStateRecorder::write(scripts + "/general/zt_get_ip.sh", record, "192.0.2.19\n");
	std::string text;
	ZT::Test::runLikeTheDaemon([&]
	{
		std::ostringstream out;
		EXPECT_TRUE(document.streamAll(out));
		text = out.str();
	});
	EXPECT_EQ("192.0.2.19", parsed(text)->getValue<std::string>("ip-address"));
	EXPECT_EQ(std::vector<std::string>{ZT::Test::ChildStateRecorder::CLEAN}, ZT::Test::ChildStateRecorder::lines(record));
}

} // namespace

namespace {

TEST_F(UploadDocument, TheHubFormNamesTheLogAndItsChannelAndLeavesThePageCounterAlone)
{
	document.receiverType = RECEIVER_MS_AZURE;
	answers.push_back(page(0, 1, {100, 101}));
	std::ostringstream out;
	unsigned int pages = 1;
	{
		std::unique_ptr<ZT::BACnet::WS::MarkupFactory> writer(document.createMarkupFactory(out));
		writer->markup(ZT::BACnet::WS::MarkupFactory::BASE_LIST, "tl-data", false, false, BACNET_DT_NULL, true);
		EXPECT_TRUE(document.getAndStreamTreandLog(*writer, collection.devices[0].trendLogs[0], pages, out));
		writer->closeAllOpenMarkups();
		writer->flush();
	}
	EXPECT_EQ(1u, pages);
	EXPECT_EQ(101, uploadedSeconds());
	Poco::JSON::Parser parser;
	auto data = parser.parse(out.str()).extract<Poco::JSON::Object::Ptr>();
	EXPECT_EQ("100", data->getValue<std::string>("tl-device-id")) << out.str();
	EXPECT_EQ("5", data->getValue<std::string>("tl-object-id")) << out.str();
	EXPECT_TRUE(data->has("logged-from")) << out.str();
	EXPECT_TRUE(data->has("values")) << out.str();
}

TEST_F(UploadDocument, NoFurtherPageIsReadOnceTheReceiverStoppedTakingTheDocument)
{
	BreakingBuffer buffer;
	std::ostream out(&buffer);
	answers.push_back(page(4, 1, {100, 101}));
	answers.push_back(page(4, 3, {102, 103}));
	answers.push_back(page(0, 5, {104}));
	// The connection breaks while the first page is written.
	afterAnswer = [&] { buffer.broken = true; };
	EXPECT_FALSE(document.streamAll(out));
	EXPECT_EQ(1u, ranges.size());
	EXPECT_EQ(0, uploadedSeconds()) << "the stored time is back";
}

// The hub's events as the hub's readers take them: one JSON document each.
class HubEvents: public UploadDocument
{
protected:
	HubEvents() { document.receiverType = RECEIVER_MS_AZURE; }

	// The records of one event, or -1 when it is no JSON document naming the log.
	static int records(const std::string& event)
	{
		try
		{
			Poco::JSON::Parser parser;
			auto root = parser.parse(event).extract<Poco::JSON::Object::Ptr>();
			auto data = root->getObject("tl-data");
			if (!data || data->getValue<std::string>("tl-device-id") != "100" || data->getValue<std::string>("tl-object-id") != "5")
				return -1;
			// The writer numbers the records of a page; a page of one record is that record.
			auto values = data->getObject("values");
			if (!values) return -1;
			return values->has("timestamp") ? 1 : static_cast<int>(values->size());
		}
		catch (const Poco::Exception&)
		{
			return -1;
		}
	}
};

TEST_F(HubEvents, EachPageIsAnEventOfItsOwnThatAJsonReaderTakesWhole)
{
	answers.push_back(page(4, 1, {100, 101}));
	answers.push_back(page(4, 3, {102, 103, 104}));
	answers.push_back(page(0, 6, {105}));
	std::vector<std::string> events;
	EXPECT_TRUE(document.hubEvents([&](const std::string& event) {
		events.push_back(event);
		return true;
	}));
	ASSERT_EQ(3u, events.size());
	const int expected[] = {2, 3, 1};
	for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(expected[i], records(events[i])) << events[i];
	EXPECT_EQ(105, uploadedSeconds());
}

TEST_F(HubEvents, TheTimeMovesOnlyPastTheConfirmedEventsAndNothingIsReadAfterARefusal)
{
	answers.push_back(page(4, 1, {100, 101}));
	answers.push_back(page(4, 3, {102, 103}));
	answers.push_back(page(0, 5, {104}));
	int sent = 0;
	// The delivery stores the times after each confirmed event, as the hub upload does.
	EXPECT_FALSE(document.hubEvents([&](const std::string&) {
		if (sent++ > 0) return false;
		collection.store();
		return true;
	}));
	settleUpload(0, collection);
	EXPECT_EQ(101, uploadedSeconds());
	EXPECT_EQ(2u, ranges.size());
}

TEST_F(HubEvents, ADeviceThatDoesNotAnswerOrHasNoNewRecordsSendsNothing)
{
	const std::vector<std::deque<Answer>> cases = {{}, {Answer{1, TrendLogDocument::Page()}}};
	for (const auto& replies: cases)
	{
		answers = replies;
		int sent = 0;
		EXPECT_TRUE(document.hubEvents([&](const std::string&) { return ++sent > 0; }));
		EXPECT_EQ(0, sent);
		EXPECT_EQ(0, uploadedSeconds());
	}
}

} // namespace
