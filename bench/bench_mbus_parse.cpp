// M-Bus telegram parses per second: a telegram as it comes off the line (octets) decoded into a frame, its
// variable data parsed into records and every record's unit and value turned into text, as the master does for
// each answer; and the XML text of a three-telegram answer, as the bus manager asks for it per meter read.
// Telegrams: the RSP_UD example of the M-Bus documentation (3 records) and a long telegram of 20 records.

#include <mbus/mbus-protocol.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> longFrame(const std::string& userDataHex)
{
    std::vector<unsigned char> body = {0x08, 0x05, 0x72};
    for (std::size_t i = 0; i + 1 < userDataHex.size(); i += 2)
        body.push_back(static_cast<unsigned char>(std::stoi(userDataHex.substr(i, 2), nullptr, 16)));
    unsigned sum = 0;
    for (unsigned char c : body)
        sum += c;
    std::vector<unsigned char> frame = {0x68, static_cast<unsigned char>(body.size()),
                                        static_cast<unsigned char>(body.size()), 0x68};
    for (unsigned char c : body)
        frame.push_back(c);
    frame.push_back(static_cast<unsigned char>(sum));
    frame.push_back(0x16);
    return frame;
}

const std::string HEADER = "785634122440010755000000";

std::vector<unsigned char> documentationExample()
{
    return longFrame(HEADER + "0313153100DA023B13018B6004371802");
}

std::vector<unsigned char> twentyRecords()
{
    std::string records;
    for (int i = 0; i < 5; ++i)
        records += "0C1365250100" "023B7B00" "046D1E0A503C" "053E0000C842";
    return longFrame(HEADER + records);
}

void parseTelegram(benchmark::State& state, const std::vector<unsigned char>& octets)
{
    char text[600];
    std::size_t records = 0;
    for (auto _ : state)
    {
        mbus_frame frame{};
        if (mbus_parse(&frame, octets.data(), octets.size()) != 0)
            state.SkipWithError("telegram does not parse");
        mbus_frame_data data;
        mbus_frame_data_parse(&frame, &data);
        for (const mbus_data_record* r = data.data_var.record; r; r = r->next)
        {
            mbus_data_record_unit(r, text, sizeof text);
            mbus_data_record_value(r, text, sizeof text);
            ++records;
        }
        mbus_data_record_free(data.data_var.record);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_ParseTelegram3Records(benchmark::State& state)
{
    parseTelegram(state, documentationExample());
}

void BM_ParseTelegram20Records(benchmark::State& state)
{
    parseTelegram(state, twentyRecords());
}

void BM_XmlOfThreeTelegrams(benchmark::State& state)
{
    const auto octets = twentyRecords();
    mbus_frame frames[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        mbus_parse(&frames[i], octets.data(), octets.size());
        frames[i].next = i < 2 ? &frames[i + 1] : nullptr;
    }
    for (auto _ : state)
    {
        char* xml = mbus_frame_xml(&frames[0]);
        benchmark::DoNotOptimize(xml);
        std::free(xml);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 3);
}

} // namespace

BENCHMARK(BM_ParseTelegram3Records);
BENCHMARK(BM_ParseTelegram20Records);
BENCHMARK(BM_XmlOfThreeTelegrams);
BENCHMARK_MAIN();
