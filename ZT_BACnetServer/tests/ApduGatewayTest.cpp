// The APDU gateway over a real database, the real peripheral manager and a fake power-line master that
// answers from a table with APDUs made by the stack layer's encoders: polling with its change rule, the
// replies that fail only their own request, requests that cannot be routed or are never answered, writes,
// remote log collection, the cache read by the served objects and forwarded time synchronisation.

#include "ApduGatewayFixture.h"

// The answers 21.5, 21.5 and 22.0 must give two value notifications: the first value counts as a
// change, its repeat does not, and 22.0 does. A later change to the comparison or to the cache
// shows up here as one or three entries.
TEST_F(ApduGateway, APolledValueReachesTheServerOnlyWhenItChanges)
{
    // The second argument is the poll rate in seconds, so 0 keeps the poller asking without a
    // pause and -1, used further down, leaves the property unpolled. The id returned here is the
    // key under which values, failures and cache entries are looked up.
    const int pv = polledInput(1, 0);
    const OctetBuffer request = readRequest(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE);
    setupMaster = [&](FakeMaster& master)
    {
        master.answer(request, {MasterReply::result(readAck(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, realValue(21.5f))),
                                MasterReply::result(readAck(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, realValue(21.5f))),
                                MasterReply::result(readAck(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, realValue(22.0f)))});
    };
    start();

    // Poll rate 0: asked again as soon as each answer is in.
    ASSERT_TRUE(waitUntil([&] { return valuesOf(pv).size() >= 2 && master().receivedCount(request) >= 4; }));
    // Waiting for the fourth request matters: it goes out after the third answer is in, so by now
    // the repeated 21.5 has been handled and would have added an entry if it were taken for a
    // change.
    const auto changes = valuesOf(pv);
    ASSERT_EQ(changes.size(), 2u) << "the repeated 21.5 is no change";
    EXPECT_EQ(static_cast<std::string>(changes[0]->value), static_cast<std::string>(realValue(21.5f)));
    EXPECT_EQ(static_cast<std::string>(changes[1]->value), static_cast<std::string>(realValue(22.0f)));
    EXPECT_EQ(changes[0]->propRef.getDeviceIdentifier().getInstance(), REMOTE);
    // A polled value carries priority 0, whereas a value that comes back from an acknowledged
    // write carries the priority of that write, as the write test below checks with 8.
    EXPECT_EQ(changes[0]->priority, 0);
    EXPECT_TRUE(failures.empty());

    // Requests are matched to properties by requestKey, which holds the id of the property row. A
    // request with another key would have its answer credited to the wrong property.
    for (const DataApduGwCmd& cmd: master().receivedOf(DataApduGwCmd::APDU_REQUEST))
    {
        EXPECT_EQ(cmd.deviceInstance, static_cast<int>(REMOTE));
        EXPECT_EQ(cmd.requestKey, pv);
        EXPECT_EQ(cmd.passthroughPort.serialAddress, 1);
    }

    OctetBuffer cached;
    // The variable starts with a value other than the expected one, so the check below passes only
    // if readCache really sets it.
    BACNET_RELIABILITY reliability = RELIABILITY_UNRELIABLE_OTHER;
    BACnet_Read_Property_Data rp{};
    // The return value is the encoded length: a Real takes one tag octet and four octets of value,
    // hence 5.
    EXPECT_EQ(readCache(pv, MAX_APDU, cached, reliability, rp), 5);
    EXPECT_EQ(static_cast<std::string>(cached), static_cast<std::string>(realValue(22.0f)));
    EXPECT_EQ(reliability, RELIABILITY_NO_FAULT_DETECTED);
}

// The request goes to serial address 1 and the reply arrives from address 2. The gateway must
// accept that reply as the answer and use address 2 for the polls that follow, without reporting a
// failure.
TEST_F(ApduGateway, ABoardThatAnswersUnderAnotherSerialAddressIsFollowed)
{
    const int pv = polledInput(1, 0);
    const OctetBuffer request = readRequest(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE);
    MasterReply moved = MasterReply::result(readAck(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, realValue(1.0f)));
    moved.serialAddress = 2;
    setupMaster = [&](FakeMaster& master) { master.answer(request, {moved}); };
    start();

    // Three requests are awaited so that at least one was sent after the first reply had revealed
    // the new address; the last one is then compared with the first.
    ASSERT_TRUE(waitUntil([&] { return !valuesOf(pv).empty() && master().receivedCount(request) >= 3; }));
    const std::vector<DataApduGwCmd> sent = master().receivedOf(DataApduGwCmd::APDU_REQUEST);
    EXPECT_EQ(sent.front().passthroughPort.serialAddress, 1);
    EXPECT_EQ(sent.back().passthroughPort.serialAddress, 2);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ApduGateway, ACachedValueThatDoesNotFitTheBufferIsRefusedNotCut)
{
    // A character string is used because its length can be chosen freely, which makes it easy to
    // place the reader's limit exactly one octet below the value.
    const int id = object(2, OBJECT_CHARACTERSTRING_VALUE, 1, "Text");
    const int pv = property(id, OBJECT_CHARACTERSTRING_VALUE, PROP_PRESENT_VALUE, "NULL", 60);
    // This input has poll rate -1 and no answer in the table, so its cache entry stays without a
    // value for the last checks.
    const int unknown = polledInput(2, -1);
    BACnet_Character_String text{};
    characterstring_init_ansi(&text, "a text longer than the reader's buffer");
    std::uint8_t encoded[64];
    // The 38 characters encode to 41 octets: a tag octet, a length octet, a character set octet
    // and the text. A limit of 40 must therefore be refused and a limit of 41 accepted.
    const OctetBuffer value = octets(encoded, encode_application_character_string(encoded, &text));
    setupMaster = [&](FakeMaster& master)
    {
        master.answer(readRequest(OBJECT_CHARACTERSTRING_VALUE, 1, PROP_PRESENT_VALUE),
            {MasterReply::result(readAck(OBJECT_CHARACTERSTRING_VALUE, 1, PROP_PRESENT_VALUE, value))});
    };
    start();
    ASSERT_TRUE(waitUntil([&] { return !valuesOf(pv).empty(); }));

    OctetBuffer cached;
    BACNET_RELIABILITY reliability = RELIABILITY_NO_FAULT_DETECTED;
    BACnet_Read_Property_Data rp{};
    // One octet too few gives an abort status with the reason in rp, not a shortened value,
    // because a cut encoding would be misread by the client. The same call with the exact size
    // succeeds, so the limit is inclusive.
    EXPECT_EQ(readCache(pv, value.size() - 1, cached, reliability, rp), BACNET_STATUS_ABORT);
    EXPECT_EQ(rp.error_class, ERROR_CLASS_COMMUNICATION);
    EXPECT_EQ(rp.error_code, ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED);
    EXPECT_EQ(readCache(pv, value.size(), cached, reliability, rp), static_cast<int>(value.size()));
    EXPECT_EQ(static_cast<std::string>(cached), static_cast<std::string>(value));

    // A property without value (here one that is not polled) reads as an empty value, unreliable.
    std::uint8_t null[4];
    // The empty value is an encoded Null of one octet, so callers get a positive length and have
    // to look at the reliability to learn that nothing was read.
    EXPECT_EQ(readCache(unknown, MAX_APDU, cached, reliability, rp), encode_application_null(null));
    EXPECT_EQ(reliability, RELIABILITY_UNRELIABLE_OTHER);
}

// Each case gets its own input whose first poll is answered badly and whose next poll is answered
// well. The expected pair of class and code shows how the gateway translates the failure for the
// rest of the server.
TEST_F(ApduGateway, AMalformedOrUnexpectedReplyFailsOnlyItsOwnRequest)
{
    struct Case
    {
        const char* what;
        MasterReply bad;
        int errorClass;
        int errorCode;
    };
    std::uint8_t reject[8];
    std::uint8_t abort[8];
    // Six octets end inside the object identifier, which follows the three header octets and its
    // own tag, so decoding has to stop before the property and the value. The size test keeps the
    // copy from reading past the end of a shorter acknowledgement.
    const OctetBuffer truncatedAck = readAck(OBJECT_ANALOG_INPUT, 3, PROP_PRESENT_VALUE, realValue(1.0f)).size() > 6
        ? OctetBuffer(readAck(OBJECT_ANALOG_INPUT, 3, PROP_PRESENT_VALUE, realValue(1.0f)).begin(), 6) : OctetBuffer();
    // Replies that cannot be decoded or do not fit a read end as communication/other, while a
    // well-formed Error passes its own class and code on, even when it names another service.
    // Reject, Abort and bus failures have no BACnet error class, so each kind gets a class value
    // of its own and the code carries the reason: Reject reason 9 becomes 0xFFFE with 9. Bus and
    // master errors share 0xFFFC.
    const std::vector<Case> cases = {
        {"a 2-octet reply", MasterReply::result(OctetBuffer(std::string("3001"))), ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER},
        {"an Error of the read", MasterReply::result(errorPdu(SERVICE_CONFIRMED_READ_PROPERTY, ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT)),
         ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT},
        {"an Error of another service", MasterReply::result(errorPdu(SERVICE_CONFIRMED_SUBSCRIBE_COV, ERROR_CLASS_SERVICES, ERROR_CODE_OTHER)),
         ERROR_CLASS_SERVICES, ERROR_CODE_OTHER},
        {"an Error cut short", MasterReply::result(OctetBuffer(std::string("50010c91"))), ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER},
        {"a SimpleACK to a read", MasterReply::result(simpleAck(SERVICE_CONFIRMED_WRITE_PROPERTY)), ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER},
        {"an acknowledgement cut short", MasterReply::result(truncatedAck), ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER},
        {"a Reject", MasterReply::result(octets(reject, reject_encode_apdu(reject, 0, 9))), 0xFFFE, 9},
        {"an Abort", MasterReply::result(octets(abort, abort_encode_apdu(abort, 0, 4, true))), 0xFFFD, 4},
        {"an error of the bus", MasterReply::busError(5), 0xFFFC, 5},
        {"an error of the power-line master", MasterReply::masterError(12), 0xFFFC, 12},
    };
    // The ids are kept in the order of the cases, so index i links a case, its property, object
    // instance 10 + i and the recovery value i. The ten cases use instances 10 to 19.
    std::vector<int> ids;
    for (std::size_t i = 0; i < cases.size(); ++i)
        ids.push_back(polledInput(static_cast<unsigned int>(10 + i), 1));
    // The lambda refers to cases and does not copy it, so the table has to live until the fixture
    // has called it to set up the master.
    setupMaster = [&](FakeMaster& master)
    {
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            const unsigned int instance = static_cast<unsigned int>(10 + i);
            // The bad reply comes first and the good one second. With a poll rate of one second,
            // recovery takes roughly one more poll. The value i differs per case, so an answer
            // credited to the wrong property would be noticed.
            master.answer(readRequest(OBJECT_ANALOG_INPUT, instance, PROP_PRESENT_VALUE),
                {cases[i].bad, MasterReply::result(readAck(OBJECT_ANALOG_INPUT, instance, PROP_PRESENT_VALUE, realValue(static_cast<float>(i))))});
        }
    };
    start();

    // Every property fails once and then recovers with its next poll: the poller went on after each bad reply.
    ASSERT_TRUE(waitUntil([&]
    {
        // Waiting for values alone is enough, because the failure of a property comes before its
        // first value in the order of the replies.
        for (int id: ids)
            if (valuesOf(id).empty())
                return false;
        return true;
    }));
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        const auto failed = failuresOf(ids[i]);
        // Exactly one failure is required: none would mean that the bad reply was swallowed, two
        // that the good one was refused or the failure reported twice.
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(static_cast<int>(failed[0]->error.errorClass), cases[i].errorClass);
        EXPECT_EQ(static_cast<int>(failed[0]->error.errorCode), cases[i].errorCode);
        // The failure must name the object that was asked, even where the bad reply holds no
        // object identifier, so the reference has to come from the request and not from the reply.
        EXPECT_EQ(failed[0]->propRef.getObjectIdentifier().getInstance(), 10 + i);
        EXPECT_EQ(static_cast<std::string>(valuesOf(ids[i])[0]->value), static_cast<std::string>(realValue(static_cast<float>(i))));
    }
}

// Three properties run side by side: one whose device has a route to a port without a bus, one
// that gets no reply, and one that is answered. The first two must end as failures without holding
// up the third.
TEST_F(ApduGateway, ARequestThatIsNotRoutedOrNotAnsweredFailsAndTheBoardGoesOn)
{
    const unsigned int lost = 5002;
    // Device row 3 is put behind gateway 1, the same gateway as the other devices, so its requests
    // compete with theirs. It needs its Device object to have the instance number 5002 by which
    // the route is found.
    db.exec("INSERT INTO bn_device (id_bn_device, id_bn_gw, enabled) VALUES (3, 1, 1)");
    object(3, OBJECT_DEVICE, lost, "Lost");
    const int lostInput = object(3, OBJECT_ANALOG_INPUT, 1, "Lost input");
    const int unrouted = property(lostInput, OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, "NULL", 60);
    const int silent = polledInput(1, 0);
    const int answered = polledInput(2, 0);
    // The timeout is set before start and kept short because the silent input has to run into it
    // twice within the waiting time of the test.
    KemApduGatewayPoller::requestTimeoutMs = 200;
    setupMaster = [&](FakeMaster& master)
    {
        // A port that no bus serves.
        master.route(lost, DataPassthroughPort(passthroughPort + 1000, 1));
        // Here the master takes the request and sends nothing back, so the gateway's own timeout
        // is the sole thing that can end it.
        master.answer(readRequest(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE), {MasterReply::none()});
        master.answer(readRequest(OBJECT_ANALOG_INPUT, 2, PROP_PRESENT_VALUE),
            {MasterReply::result(readAck(OBJECT_ANALOG_INPUT, 2, PROP_PRESENT_VALUE, realValue(3.0f)))});
    };
    start();

    // Asking for two timeouts of the silent input and two requests for the answered one shows that
    // polling resumes after a failure; a single one of each would also be seen if the board
    // stopped there.
    ASSERT_TRUE(waitUntil([&]
    {
        return !failuresOf(unrouted).empty() && failuresOf(silent).size() >= 2 && !valuesOf(answered).empty()
            && master().receivedCount(readRequest(OBJECT_ANALOG_INPUT, 2, PROP_PRESENT_VALUE)) >= 2;
    }));
    // Both failures have the communication class, so the code is what identifies a timeout: the
    // silent request must give ERROR_CODE_TIMEOUT.
    EXPECT_EQ(failuresOf(unrouted)[0]->error.errorClass, ERROR_CLASS_COMMUNICATION);
    EXPECT_EQ(failuresOf(silent)[0]->error.errorClass, ERROR_CLASS_COMMUNICATION);
    EXPECT_EQ(failuresOf(silent)[0]->error.errorCode, ERROR_CODE_TIMEOUT);
}

// A SimpleACK carries no value, so after a successful write the gateway has to publish the value
// and priority it sent. The test checks both ends: what the server is told and what went out on
// the line.
TEST_F(ApduGateway, AWriteIsForwardedAndItsAcknowledgedValueComesBackWithItsPriority)
{
    const int id = object(2, OBJECT_ANALOG_OUTPUT, 1, "Valve");
    // With poll rate -1 no read is made for this property, so a value that appears can stem from
    // the write alone and the count of sent requests stays predictable.
    const int pv = property(id, OBJECT_ANALOG_OUTPUT, PROP_PRESENT_VALUE, "NULL", -1);
    setupMaster = [&](FakeMaster& master)
    {
        // In a confirmed request the octet at index 3 is the service choice and the service data
        // starts at index 4, which is why the length is tested before the index is used. Returning
        // false tells the master that this handler does not answer the request, whatever is in
        // reply.
        master.setHandler([](const DataApduGwCmd& request, MasterReply& reply)
        {
            reply = MasterReply::result(simpleAck(SERVICE_CONFIRMED_WRITE_PROPERTY));
            return request.payload.size() > 3 && request.payload[3] == SERVICE_CONFIRMED_WRITE_PROPERTY;
        });
    };
    start();

    BACnet_Write_Property_Data record{};
    ZT::BACnet::DataWriteProperty write(record, false);
    // The reference names the device along with the object and property; the array index
    // BACNET_ARRAY_ALL means the whole property.
    const BACnetDeviceObjectPropertyReference reference(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_OUTPUT, 1), PROP_PRESENT_VALUE,
        BACNET_ARRAY_ALL, ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, REMOTE));
    ASSERT_TRUE(write.set(reference, realValue(55.0f), 8));
    // This is the routing information a served object would hand over: the property row to report
    // back to, the device to reach and the bus whose gateway must take the request.
    ZT::BACnet::Server::KemObject::DataPropertyValueInfo info;
    info.idBnDeviceObjectProperty = pv;
    info.deviceInstance = static_cast<int>(REMOTE);
    info.idDvBusApduGateway = masterBus;
    ASSERT_TRUE(KemApduGateway::writeProperty(info, write));

    // A write to a device whose board the master does not know fails at once.
    info.idBnDeviceObjectProperty = pv + 100;
    info.deviceInstance = 4242;
    // The call still returns true, because it reports that the request was accepted. The missing
    // route comes to light later and arrives as a failure under the shifted id pv + 100, which
    // keeps it apart from the first write.
    ASSERT_TRUE(KemApduGateway::writeProperty(info, write));

    ASSERT_TRUE(waitUntil([&] { return !valuesOf(pv).empty() && !failuresOf(pv + 100).empty(); }));
    EXPECT_EQ(static_cast<std::string>(valuesOf(pv)[0]->value), static_cast<std::string>(realValue(55.0f)));
    EXPECT_EQ(valuesOf(pv)[0]->priority, 8);
    EXPECT_EQ(failuresOf(pv + 100)[0]->error.errorClass, ERROR_CLASS_COMMUNICATION);
    EXPECT_EQ(static_cast<int>(failuresOf(pv + 100)[0]->error.errorCode), 131);

    // One request in total proves that the write for device 4242 did not go out on the line.
    const std::vector<DataApduGwCmd> sent = master().receivedOf(DataApduGwCmd::APDU_REQUEST);
    ASSERT_EQ(sent.size(), 1u);
    BACnet_Write_Property_Data decoded{};
    // Decoding starts after the four header octets. The length passed on is reduced by the same
    // four, otherwise the decoder would read beyond the payload.
    ASSERT_GT(wp_decode_service_request(sent[0].payload.begin() + 4, sent[0].payload.size() - 4, &decoded), 0);
    EXPECT_EQ(decoded.object_type, OBJECT_ANALOG_OUTPUT);
    EXPECT_EQ(decoded.priority, 8);
    EXPECT_EQ(static_cast<std::string>(octets(decoded.application_data, decoded.application_data_len)),
        static_cast<std::string>(realValue(55.0f)));
}

// The log is read in chunks: first by time, then by the sequence number that follows the last
// record received. The handler plays three chunks and then empty ones, and the third starts at the
// wrong number, which must fail without undoing the two values before it.
TEST_F(ApduGateway, ARemoteLogIsCollectedInChunksAndASequenceMismatchFailsOnlyThatRequest)
{
    const int id = object(2, OBJECT_TRENDLOG, 1, "Remote log");
    const int buffer = property(id, OBJECT_TRENDLOG, PROP_LOG_BUFFER, "NULL", 1);
    // The handler adds to this list while the poller is running and the test body reads it, so
    // both take askedMutex.
    std::vector<std::pair<int, std::uint32_t>> asked;   // request kind and sequence reference
    Poco::FastMutex askedMutex;
    setupMaster = [&](FakeMaster& master)
    {
        master.setHandler([&](const DataApduGwCmd& request, MasterReply& reply)
        {
            BACnet_Read_Range_Data data{};
            // The length test has to come first, since the service choice is read at index 3 and
            // decoding starts at index 4. Requests other than ReadRange are left unanswered by
            // this handler.
            if (request.payload.size() < 5 || request.payload[3] != SERVICE_CONFIRMED_READ_RANGE
                || rr_decode_service_request(request.payload.begin() + 4, request.payload.size() - 4, &data) < 0)
                return false;
            std::size_t n;
            {
                Poco::FastMutex::ScopedLock lock(askedMutex);
                // The reference number is stored for requests by sequence alone; for the other
                // kinds the range holds something else, so 0 is noted.
                asked.emplace_back(data.RequestType, data.RequestType == RR_BY_SEQUENCE ? data.Range.RefSeqNum : 0);
                // The position is copied while the lock is held, so the rest of the handler can
                // choose its reply without the lock.
                n = asked.size();
            }
            // By time: 8 records from 0xFFFFFFFC (the next chunk at once, across the wrap); then 3 records from
            // sequence 5; then a chunk that starts elsewhere; then nothing.
            std::uint32_t first = 0;
            std::uint32_t count = 0;
            // Eight records from 0xFFFFFFFC take the numbers up to 0xFFFFFFFF, then 1 to 4,
            // because sequence number 0 is not used. The next request must ask for 5. Three
            // records from 5 then lead to a request for 8, and the reply starting at 40 does not
            // match it.
            if (n == 1) { first = 0xFFFFFFFCu; count = 8; }
            else if (n == 2) { first = 5; count = 3; }
            else if (n == 3) { first = 40; count = 2; }
            std::uint8_t items[64];
            int length = 0;
            // Each record is a single unsigned number, which is enough here because the test looks
            // at the chunk as encoded data. Eight records of at most five octets fit in the 64.
            for (std::uint32_t i = 0; i < count; ++i)
                length += encode_application_unsigned(items + length, first + i);
            // The decoded request is turned into the acknowledgement, so the object and property
            // are echoed as asked and just the result fields are replaced.
            data.ItemCount = count;
            data.FirstSequence = first;
            data.RequestType = RR_BY_SEQUENCE;
            bitstring_init(&data.ResultFlags);
            // One octet with five unused bits leaves the three result flags, all of them clear.
            // The gateway is thus not told by a flag that more records follow.
            bitstring_set_bits_used(&data.ResultFlags, 1, 5);
            data.application_data = items;
            data.application_data_len = length;
            std::uint8_t apdu[MAX_APDU];
            reply = MasterReply::result(octets(apdu, rr_ack_encode_apdu(apdu, 0, &data)));
            return true;
        });
    };
    start();
    // The reference time is what makes the first request one by time. From the second request on,
    // the sequence number taken from the previous chunk replaces it.
    KemApduGateway::setReadRangeRefTime(buffer, Poco::Timestamp::fromEpochTime(1700000000), true);

    ASSERT_TRUE(waitUntil([&] { return valuesOf(buffer).size() >= 2 && !failuresOf(buffer).empty(); }));
    {
        Poco::FastMutex::ScopedLock lock(askedMutex);
        ASSERT_GE(asked.size(), 3u);
        EXPECT_EQ(asked[0].first, RR_BY_TIME);
        // The first chunk covers the wrap, so a plain addition would ask for 4 here and read the
        // last record twice.
        EXPECT_EQ(asked[1], std::make_pair(static_cast<int>(RR_BY_SEQUENCE), 5u)) << "0xFFFFFFFC + 8 skips 0";
        EXPECT_EQ(asked[2], std::make_pair(static_cast<int>(RR_BY_SEQUENCE), 8u));
    }
    std::uint8_t expected[8];
    // An OctetBuffer converts to hexadecimal text, so four characters are two octets: the tag and
    // the value 5 of the first record in the second chunk.
    EXPECT_EQ(static_cast<std::string>(valuesOf(buffer)[1]->value).substr(0, 4),
        static_cast<std::string>(octets(expected, encode_application_unsigned(expected, 5))));
    EXPECT_EQ(failuresOf(buffer)[0]->error.errorClass, ERROR_CLASS_COMMUNICATION);
}

// Time synchronisation expects no reply and belongs to no property. The test therefore looks at
// what reaches the master, once for a known device and once for an unknown one.
TEST_F(ApduGateway, TimeSynchronisationIsForwardedToTheDevicesBoard)
{
    start();
    const Poco::Timestamp time = Poco::Timestamp::fromEpochTime(1800000000);
    KemApduGateway::srvBACnetTimeSync(masterBus, REMOTE, time, true);
    KemApduGateway::srvBACnetTimeSync(masterBus, 4242, time, true);   // no board: dropped
    ASSERT_TRUE(waitUntil([&] { return !master().receivedOf(DataApduGwCmd::TIME_SYNC).empty(); }));
    const DataApduGwCmd sync = master().receivedOf(DataApduGwCmd::TIME_SYNC)[0];
    EXPECT_EQ(sync.deviceInstance, static_cast<int>(REMOTE));
    // With -1 as key there is no property row to which a value or failure could be reported.
    EXPECT_EQ(sync.requestKey, -1);
    EXPECT_EQ(sync.passthroughPort.serialAddress, 1);
    ASSERT_EQ(sync.payload.size(), 17u);
    // Decoding the payload with the peripheral class checks that both sides agree on the format,
    // including whether the time is UTC.
    const ZT::Peripherals::DataApduGwTimeSync decoded(sync.payload);
    EXPECT_EQ(decoded.argTime, time);
    EXPECT_TRUE(decoded.utc);
    // A dropped request leaves no sign to wait for, so the test allows 200 ms for a second message
    // to turn up before it counts again.
    Poco::Thread::sleep(200);
    EXPECT_EQ(master().receivedOf(DataApduGwCmd::TIME_SYNC).size(), 1u);
}

namespace {

/// A BACnet device behind a board as the mirror interrogates it: I-Am, object list, property lists and values,
/// all answered with APDUs of the stack layer's encoders. What it does not hold is answered with an Error.
class RemoteModel
{
public:
    // The number given here is announced in the I-Am and is also used to file the object list, so
    // the Device object has to be added with the same instance.
    explicit RemoteModel(unsigned int instance): instance(instance) {}

    // Adds an object and files its values under the identifier that packs type and instance. The
    // property list is built from properties and not from the keys of values, so a test can list a
    // property without a value or hold a value that is not listed.
    void object(BACNET_OBJECT_TYPE type, unsigned int objectInstance, const std::vector<BACNET_PROPERTY_ID>& properties,
        const std::map<BACNET_PROPERTY_ID, OctetBuffer>& values)
    {
        const std::uint32_t id = ObjectIdentifier::createObjectIdentifier(type, objectInstance);
        objects.push_back(id);
        std::uint8_t buffer[MAX_APDU];
        int length = 0;
        for (BACNET_PROPERTY_ID property: properties)
            length += encode_application_enumerated(buffer + length, property);
        // The assignment replaces everything held for this object. Giving the Device object a
        // second time therefore also drops its object list, so objectList has to be called
        // afterwards unless the new values bring their own.
        data[id] = values;
        data[id][PROP_PROPERTY_LIST] = octets(buffer, length);
    }

    /// The object list of the device object, from the objects given so far (or as given).
    void objectList(std::vector<std::uint32_t> list = {})
    {
        // An empty argument stands for the objects added so far, in that order, so this method
        // must follow the last call of object if that object is to be listed.
        if (list.empty())
            list = objects;
        std::uint8_t buffer[MAX_APDU * 2];
        int length = 0;
        for (std::uint32_t id: list)
        {
            const ObjectIdentifier object(id);
            length += encode_application_object_id(buffer + length, object.getObjectType(), object.getInstance());
        }
        data[ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, instance)][PROP_OBJECT_LIST] = octets(buffer, length);
    }

    // Returns true when reply has been filled, and false when the request is not one this model
    // handles. Who-Is, ReadProperty and ReadPropertyMultiple are covered, and the model itself is
    // not changed.
    bool answer(const DataApduGwCmd& request, MasterReply& reply) const
    {
        // Silence counts as handled: the reply is set to none and true is returned, so the
        // requester runs into its timeout.
        if (silent)
        {
            reply = MasterReply::none();
            return true;
        }
        const OctetBuffer& apdu = request.payload;
        std::uint8_t out[MAX_APDU * 2];
        // An unconfirmed request has a two-octet header, type and service choice, so it is tested
        // before the confirmed form with its longer header.
        if (apdu.size() >= 2 && apdu[0] == PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST && apdu[1] == SERVICE_UNCONFIRMED_WHO_IS)
        {
            // The 480 octets, the missing segmentation and the vendor number 4242 are announced
            // here and not held as property values. The mirror test later finds them in the
            // database, which shows that they were taken from the I-Am.
            reply = MasterReply::result(octets(out, iam_encode_apdu(out, instance, 480, SEGMENTATION_NONE, 4242)));
            return true;
        }
        if (apdu.size() < 5 || apdu[0] != PDU_TYPE_CONFIRMED_SERVICE_REQUEST)
            return false;
        if (apdu[3] == SERVICE_CONFIRMED_READ_PROPERTY)
        {
            BACnet_Read_Property_Data rp{};
            if (rp_decode_service_request(apdu.begin() + 4, apdu.size() - 4, &rp) < 0)
                return false;
            // An object that does not exist and a property that does not exist both give a null
            // pointer and hence the same unknown-property error.
            const OctetBuffer* pValue = find(ObjectIdentifier::createObjectIdentifier(rp.object_type, rp.object_instance), rp.object_property);
            if (!pValue)
            {
                reply = MasterReply::result(errorPdu(SERVICE_CONFIRMED_READ_PROPERTY, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY));
                return true;
            }
            reply = MasterReply::result(readAck(rp.object_type, rp.object_instance, rp.object_property, *pValue));
            return true;
        }
        if (apdu[3] == SERVICE_CONFIRMED_READ_PROP_MULTIPLE)
        {
            // The answer covers the first object of the request, so the caller has to ask for one
            // object at a time. Decoding builds a linked list of property references that has to
            // be freed on each way out.
            BACnet_Read_Access_Data first{};
            if (rpm_decode_service_request(apdu.begin() + 4, apdu.size() - 4, &first) < 0)
            {
                rpm_ack_free_all(&first);
                return false;
            }
            int length = rpm_ack_encode_apdu_init(out, 0);
            length += rpm_ack_encode_apdu_object_begin(out + length, first.object_type, first.object_instance);
            // Each property gets its own result or its own error inside the one acknowledgement,
            // so a missing property does not spoil the values of the others.
            for (BACnet_Property_Reference* p = first.listOfProperties; p; p = p->next)
            {
                length += rpm_ack_encode_apdu_object_property(out + length, p->propertyIdentifier, p->propertyArrayIndex);
                const OctetBuffer* pValue = find(ObjectIdentifier::createObjectIdentifier(first.object_type, first.object_instance),
                    p->propertyIdentifier);
                if (pValue)
                    length += rpm_ack_encode_apdu_object_property_value(out + length, pValue->begin(), pValue->size());
                else
                    length += rpm_ack_encode_apdu_object_property_error(out + length, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
            }
            length += rpm_ack_encode_apdu_object_end(out + length);
            // The list can be freed at this point because the loop was its last user and
            // everything needed has been copied into out.
            rpm_ack_free_all(&first);
            reply = MasterReply::result(octets(out, length));
            return true;
        }
        return false;
    }

    const unsigned int instance;
    bool silent = false;          ///< Answers nothing at all.

private:
    // Returns a pointer into data, or null when the object or the property is missing. The pointer
    // holds until object replaces the values of that object.
    const OctetBuffer* find(std::uint32_t object, BACNET_PROPERTY_ID property) const
    {
        const auto it = data.find(object);
        if (it == data.end())
            return nullptr;
        const auto value = it->second.find(property);
        return value == it->second.end() ? nullptr : &value->second;
    }

    // Kept beside the map because the list has to preserve the order of the calls, and the map is
    // sorted by identifier.
    std::vector<std::uint32_t> objects;
    std::map<std::uint32_t, std::map<BACNET_PROPERTY_ID, OctetBuffer>> data;
};

OctetBuffer text(const std::string& value)
{
    BACnet_Character_String string{};
    characterstring_init_ansi(&string, value.c_str());
    std::uint8_t buffer[MAX_APDU];
    return octets(buffer, encode_application_character_string(buffer, &string));
}

OctetBuffer enumerated(std::uint32_t value)
{
    std::uint8_t buffer[8];
    return octets(buffer, encode_application_enumerated(buffer, value));
}

/// Device 6001 with two analog inputs.
RemoteModel sixThousandOne()
{
    // Three objects with deliberate gaps, which the tests below rely on. Changing the number of
    // objects or the missing values changes the expected results there.
    RemoteModel model(6001);
    // Six properties are listed but two have values. The others are answered with an error, so
    // what the database holds for them comes from the I-Am or stays empty, as with the
    // description.
    model.object(OBJECT_DEVICE, 6001, {PROP_OBJECT_NAME, PROP_SYSTEM_STATUS, PROP_MAX_APDU_LENGTH_ACCEPTED, PROP_SEGMENTATION_SUPPORTED,
                                       PROP_VENDOR_IDENTIFIER, PROP_DESCRIPTION},
        {{PROP_OBJECT_NAME, text("Board device")}, {PROP_SYSTEM_STATUS, enumerated(0)}});
    // The name has a value but is left out of the property list, unlike for input 2, to show that
    // the mirror asks for it anyway.
    model.object(OBJECT_ANALOG_INPUT, 1, {PROP_PRESENT_VALUE, PROP_UNITS},
        {{PROP_OBJECT_NAME, text("Supply")}, {PROP_PRESENT_VALUE, realValue(19.5f)}, {PROP_UNITS, enumerated(62)}});
    model.object(OBJECT_ANALOG_INPUT, 2, {PROP_OBJECT_NAME, PROP_PRESENT_VALUE},
        {{PROP_OBJECT_NAME, text("Return")}, {PROP_PRESENT_VALUE, realValue(17.0f)}});
    model.objectList();
    return model;
}

// The number needs more than 32 bits, hence the long long; cut to an int it would no longer match
// what the requests carry back.
const long long MAC = 0x0A0B0C0D0E0FLL;

} // namespace

// The master offers a command to add a device, the mirror interrogates the device by its hardware
// address, writes it to the database and reports the command as done. That report comes last, so
// the test waits for it before looking at the tables.
TEST_F(ApduGateway, TheMirrorWritesANewDeviceWithItsObjectsAndTellsTheMaster)
{
    const RemoteModel model = sixThousandOne();
    setupMaster = [&](FakeMaster& master)
    {
        // The handler keeps a reference to model, so model has to outlive the master that calls
        // it.
        master.setHandler([&](const DataApduGwCmd& request, MasterReply& reply) { return model.answer(request, reply); });
        // The fields are the command code, the hardware address, the serial address of the board
        // and the device instance. The instance is 0 because it is not known until the device
        // answers.
        master.offer({1, MAC, 2, 0});
    };
    const int devicesBefore = queryInt("SELECT count(*) FROM bn_device");
    start();

    ASSERT_TRUE(waitUntil([&] { return !master().receivedOf(DataApduGwCmd::GW_TABLE_ACTION_DONE).empty(); }));
    const DataApduGwCmd done = master().receivedOf(DataApduGwCmd::GW_TABLE_ACTION_DONE)[0];
    // The payload of the report repeats the code of the command, written as hexadecimal text. The
    // instance that goes with it is the one learned from the I-Am.
    EXPECT_EQ(static_cast<std::string>(done.payload), "01");
    EXPECT_EQ(done.deviceInstance, 6001);
    EXPECT_EQ(done.macAddress, MAC);
    EXPECT_EQ(done.passthroughPort.idDvPort, passthroughPort);
    EXPECT_EQ(done.passthroughPort.serialAddress, 2);
    // During the interrogation the device has no row and no route yet, so requests are addressed
    // by hardware address and carry -1 as instance.
    for (const DataApduGwCmd& request: master().receivedOf(DataApduGwCmd::APDU_REQUEST))
    {
        EXPECT_EQ(request.deviceInstance, -1);
        EXPECT_EQ(request.macAddress, MAC);
    }

    EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device"), devicesBefore + 1);
    // The new device has the highest id, because the row was inserted after the ones the fixture
    // made.
    const int device = queryInt("SELECT max(id_bn_device) FROM bn_device");
    EXPECT_EQ(queryInt("SELECT id_bn_gw FROM bn_device WHERE id_bn_device=" + std::to_string(device)), 1);
    EXPECT_EQ(queryInt("SELECT enabled FROM bn_device WHERE id_bn_device=" + std::to_string(device)), 1);
    EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device_object WHERE enabled<>0 AND id_bn_device=" + std::to_string(device)), 3);

    // Reads one column of one property of the new device as text. A missing row gives "(none)" and
    // a row with an empty column gives "NULL", so the checks can tell a property that was not
    // written from one without a value.
    const auto stored = [&](BACNET_OBJECT_TYPE type, unsigned int instance, BACNET_PROPERTY_ID property, const std::string& column)
    {
        std::string value = "(none)";
        Poco::Nullable<std::string> read;
        Poco::Data::Statement select(static_cast<Poco::Data::Session&>(db.session()));
        select << "SELECT ifnull(" + column + ",'NULL') FROM bn_device_object b, bn_device_object_property c, bn_properties_in_object d "
                  "WHERE b.id_bn_device=" + std::to_string(device) + " AND b.id_bn_object_type=" + std::to_string(type)
                  + " AND b.instance_nr=" + std::to_string(instance) + " AND c.id_bn_device_object=b.id_bn_device_object "
                  "AND d.id_bn_properties_in_object=c.id_bn_properties_in_object AND d.id_bn_property_type=" + std::to_string(property),
            Poco::Data::Keywords::into(read), Poco::Data::Keywords::now;
        if (!read.isNull())
            value = read.value();
        return value;
    };
    EXPECT_EQ(stored(OBJECT_DEVICE, 6001, PROP_MAX_APDU_LENGTH_ACCEPTED, "value"), "480");
    EXPECT_EQ(stored(OBJECT_DEVICE, 6001, PROP_VENDOR_IDENTIFIER, "value"), "4242");
    EXPECT_EQ(stored(OBJECT_DEVICE, 6001, PROP_SEGMENTATION_SUPPORTED, "value"), "3");
    EXPECT_EQ(stored(OBJECT_DEVICE, 6001, PROP_OBJECT_NAME, "value"), "Board device");
    EXPECT_EQ(stored(OBJECT_DEVICE, 6001, PROP_SYSTEM_STATUS, "value"), "NULL") << "computed by the Device object: no value kept";
    EXPECT_EQ(stored(OBJECT_ANALOG_INPUT, 1, PROP_OBJECT_NAME, "value"), "Supply") << "object-name is read though not listed";
    EXPECT_EQ(stored(OBJECT_ANALOG_INPUT, 2, PROP_OBJECT_NAME, "value"), "Return");
    // The mirror chooses the poll rate by property: a present value is polled each minute, while
    // units are read once and not polled.
    EXPECT_EQ(stored(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, "poll_rate_sec"), "60");
    EXPECT_EQ(stored(OBJECT_ANALOG_INPUT, 1, PROP_UNITS, "poll_rate_sec"), "NULL");
    EXPECT_EQ(stored(OBJECT_DEVICE, 6001, PROP_DESCRIPTION, "value"), "NULL") << "answered with an error: a row without value";
}

// Each case spoils a good model in one way. The mirror must then leave the database as it was,
// report nothing as done for that command, and carry on with the second command of the same board.
TEST_F(ApduGateway, TheMirrorRefusesADeviceThatDoesNotFitAndGoesOnWithTheNextCommand)
{
    struct Case
    {
        const char* what;
        std::function<void(RemoteModel&)> spoil;
    };
    const std::vector<Case> cases = {
        {"more objects than a device may have", [](RemoteModel& model)
         {
             std::vector<std::uint32_t> many;
             // The loop runs up to and including the limit, so the list holds exactly one object
             // more than is allowed.
             for (unsigned int i = 0; i <= ZT::BACnet::Server::Gateway::KemApduMirror::MAX_OBJECTS_PER_DEVICE; ++i)
                 many.push_back(ObjectIdentifier::createObjectIdentifier(OBJECT_BINARY_INPUT, i));
             model.objectList(many);
         }},
        {"a property the catalogue does not know", [](RemoteModel& model)
         {
             model.object(OBJECT_ANALOG_INPUT, 3, {PROP_PRESENT_VALUE, static_cast<BACNET_PROPERTY_ID>(4000)}, {});
             model.objectList();
         }},
        {"an object list that holds no object identifiers", [](RemoteModel& model)
         {
             // The Device object is replaced after objectList, on purpose: the replacement brings
             // its own object list, a text, and a later call of objectList would overwrite it with
             // a valid one.
             model.object(OBJECT_ANALOG_INPUT, 3, {PROP_PRESENT_VALUE}, {});
             model.objectList();
             // The object list answered as a list of names.
             model.object(OBJECT_DEVICE, 6001, {}, {{PROP_OBJECT_LIST, text("not an object")}});
         }},
        {"a device that does not answer", [](RemoteModel& model) { model.silent = true; }},
    };
    for (const Case& spoiled: cases)
    {
        SCOPED_TRACE(spoiled.what);
        // The cases share one fixture and start it afresh each time, so notifications left from
        // the previous case have to go first.
        values.clear();
        failures.clear();
        RemoteModel model = sixThousandOne();
        spoiled.spoil(model);
        setupMaster = [&](FakeMaster& master)
        {
            master.setHandler([&](const DataApduGwCmd& request, MasterReply& reply) { return model.answer(request, reply); });
            // The first command is the one to be refused. The second has another code and another
            // hardware address, and it can succeed without the device being interrogated
            // successfully.
            master.offer({1, MAC, 2, 0});
            master.offer({4, MAC + 1, 2, 0});
        };
        const int devicesBefore = queryInt("SELECT count(*) FROM bn_device");
        const int objectsBefore = queryInt("SELECT count(*) FROM bn_device_object");
        // The silent device has to run into this timeout before the second command gets its turn,
        // so it is kept short.
        KemApduGatewayPoller::requestTimeoutMs = 300;
        start();

        // The second command of the board runs once the first was given up: it is the only one done.
        ASSERT_TRUE(waitUntil([&] { return !master().receivedOf(DataApduGwCmd::GW_TABLE_ACTION_DONE).empty(); }));
        const std::vector<DataApduGwCmd> done = master().receivedOf(DataApduGwCmd::GW_TABLE_ACTION_DONE);
        ASSERT_EQ(done.size(), 1u);
        // The payload shows which command was done: 04 is the second, so the refused one was not
        // reported as done.
        EXPECT_EQ(static_cast<std::string>(done[0].payload), "04");
        EXPECT_EQ(done[0].deviceInstance, -1);
        EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device"), devicesBefore);
        EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device_object"), objectsBefore);
        // The master goes before the model it answers from.
        TearDown();
    }
}

// The database knows inputs 1 and 2, while the device now lists input 1. Command 3 compares the
// two and must delete the surplus object and keep the rest.
TEST_F(ApduGateway, TheMirrorRemovesTheObjectsADeviceNoLongerHas)
{
    // Both inputs are created without polling, so the requests seen by the handler come from the
    // mirror.
    polledInput(1, -1);
    polledInput(2, -1);
    RemoteModel model(REMOTE);
    model.object(OBJECT_DEVICE, REMOTE, {PROP_OBJECT_NAME}, {});
    model.object(OBJECT_ANALOG_INPUT, 1, {PROP_OBJECT_NAME}, {});
    model.objectList();
    setupMaster = [&](FakeMaster& master)
    {
        master.setHandler([&](const DataApduGwCmd& request, MasterReply& reply) { return model.answer(request, reply); });
        // Unlike for a new device, the instance is given here, because the command concerns a
        // device that already has a row.
        master.offer({3, MAC, 1, static_cast<int>(REMOTE)});
    };
    start();

    ASSERT_TRUE(waitUntil([&] { return !master().receivedOf(DataApduGwCmd::GW_TABLE_ACTION_DONE).empty(); }));
    const DataApduGwCmd done = master().receivedOf(DataApduGwCmd::GW_TABLE_ACTION_DONE)[0];
    EXPECT_EQ(static_cast<std::string>(done.payload), "03");
    EXPECT_EQ(done.deviceInstance, static_cast<int>(REMOTE));
    // Object type 0 is Analog Input and type 8 is Device. The Device object is checked as well, so
    // that a comparison that deletes too much is noticed.
    EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device_object WHERE id_bn_device=2 AND id_bn_object_type=0 AND instance_nr=2"), 0);
    EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device_object WHERE id_bn_device=2 AND id_bn_object_type=0 AND instance_nr=1"), 1);
    EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device_object WHERE id_bn_device=2 AND id_bn_object_type=8"), 1);
}

namespace {

/// The rows of bn_device that own no object: what a device written in part leaves behind.
const char* const DEVICES_WITHOUT_OBJECTS =
    "SELECT count(*) FROM bn_device d WHERE NOT EXISTS (SELECT 1 FROM bn_device_object o WHERE o.id_bn_device=d.id_bn_device)";

// The mirror begins an interrogation with a Who-Is, so the tests below count these requests to
// know which command is being served.
bool isWhoIs(const DataApduGwCmd& request)
{
    return request.payload.size() >= 2 && request.payload[0] == PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST
        && request.payload[1] == SERVICE_UNCONFIRMED_WHO_IS;
}

} // namespace

TEST_F(ApduGateway, AMirrorCommandThatFailsWhileWritingKeepsNothingAndItsRetryWritesOneDevice)
{
    // The database refuses the Device object's name the first time the device is interrogated (a full disk, a
    // constraint): that write fails after the device row and before the rest.
    db.exec("CREATE TRIGGER refuse_broken_insert BEFORE INSERT ON bn_device_object_property WHEN NEW.value='Broken' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            "CREATE TRIGGER refuse_broken_update BEFORE UPDATE ON bn_device_object_property WHEN NEW.value='Broken' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const RemoteModel model = sixThousandOne();
    RemoteModel broken = sixThousandOne();
    // The Device object is given again with a name that the triggers refuse, which replaces its
    // earlier values. The new list then has to be built, because the old one went with them.
    broken.object(OBJECT_DEVICE, 6001, {PROP_OBJECT_NAME}, {{PROP_OBJECT_NAME, text("Broken")}});
    broken.objectList();
    int interrogations = 0;
    setupMaster = [&](FakeMaster& master)
    {
        master.setHandler([&](const DataApduGwCmd& request, MasterReply& reply)
        {
            if (isWhoIs(request))
                ++interrogations;
            // The first interrogation is answered by the broken model and the following ones by
            // the good one, so the same command fails once and then succeeds.
            return (interrogations == 1 ? broken : model).answer(request, reply);
        });
        // The same command is offered twice, as a master does that has not been told it is done.
        master.offer({1, MAC, 2, 0});
        master.offer({1, MAC, 2, 0});
    };
    const int devicesBefore = queryInt("SELECT count(*) FROM bn_device");
    // The number of devices without objects is taken beforehand and compared afterwards, so rows
    // that the fixture may have left in that state do not matter.
    const int emptyBefore = queryInt(DEVICES_WITHOUT_OBJECTS);
    start();

    ASSERT_TRUE(waitUntil([&] { return !master().receivedOf(DataApduGwCmd::GW_TABLE_ACTION_DONE).empty(); }));
    EXPECT_EQ(interrogations, 2);
    EXPECT_EQ(master().receivedOf(DataApduGwCmd::GW_TABLE_ACTION_DONE).size(), 1u) << "the failed command is not done";
    // One device more, not two: the row written before the refusal must have been rolled back
    // before the retry inserted its own.
    EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device"), devicesBefore + 1);
    EXPECT_EQ(queryInt(DEVICES_WITHOUT_OBJECTS), emptyBefore);
    const int device = queryInt("SELECT max(id_bn_device) FROM bn_device");
    EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device_object WHERE id_bn_device=" + std::to_string(device)), 3);
}

TEST_F(ApduGateway, ALateMirrorAnswerIsNotTakenForTheNextRequest)
{
    // The first interrogation's values of Analog Input 1 come back only after the request was given up, while
    // the next command already waits for its I-Am (which the master answers right after, within its time).
    const RemoteModel model = sixThousandOne();
    int interrogations = 0;
    setupMaster = [&](FakeMaster& master)
    {
        master.setHandler([&](const DataApduGwCmd& request, MasterReply& reply)
        {
            if (isWhoIs(request))
                ++interrogations;
            if (!model.answer(request, reply))
                return false;
            const OctetBuffer& apdu = request.payload;
            // Set to zero so that it can be freed below even when the conditions end before the
            // request is decoded.
            BACnet_Read_Access_Data asked{};
            if (interrogations == 1 && apdu.size() > 4 && apdu[3] == SERVICE_CONFIRMED_READ_PROP_MULTIPLE
                && rpm_decode_service_request(apdu.begin() + 4, apdu.size() - 4, &asked) >= 0)
            {
                if (asked.object_type == OBJECT_ANALOG_INPUT && asked.object_instance == 1)
                    reply.delayMs = KemApduGatewayPoller::requestTimeoutMs * 3 / 2;
            }
            rpm_ack_free_all(&asked);
            return true;
        });
        // Both commands are the same, so a late answer accepted by the second would come from the
        // same device and address. Only the matching of answer to request can keep the two apart.
        master.offer({1, MAC, 2, 0});
        master.offer({1, MAC, 2, 0});
    };
    const int devicesBefore = queryInt("SELECT count(*) FROM bn_device");
    // Set before start, and long enough that ordinary answers arrive well within it while the
    // delayed one does not.
    KemApduGatewayPoller::requestTimeoutMs = 2000;
    start();

    ASSERT_TRUE(waitUntil([&] { return !master().receivedOf(DataApduGwCmd::GW_TABLE_ACTION_DONE).empty(); }));
    EXPECT_EQ(interrogations, 2);
    // The first command must have left nothing behind, and the second must have written the whole
    // device with its three objects despite the stray answer.
    EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device"), devicesBefore + 1);
    const int device = queryInt("SELECT max(id_bn_device) FROM bn_device");
    EXPECT_EQ(queryInt("SELECT count(*) FROM bn_device_object WHERE id_bn_device=" + std::to_string(device)), 3);
}
