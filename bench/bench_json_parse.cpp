// JSON parse throughput of our value layer (Poco::RemotingNG::JSONRPC::JSONParser) beside Poco::JSON::Parser on
// the same documents, in MB/s: a configuration body as the REST service receives it, numbers, strings with
// escapes and UTF-8, and the small PUT body of a property write. Each parse starts from the text, as a request
// handler's does.

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <Poco/JSON/Parser.h>

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

using Poco::RemotingNG::JSONRPC::JSONParser;
using Poco::RemotingNG::JSONRPC::JSValue;

namespace {

// A BACnet device with its objects and their properties, nested as the REST bodies nest rows ("1", "2", ...).
std::string configurationBody()
{
	std::string text = "{\"object-identifier\": -1, \"device-instance-nr\": \"4,194,302\", \"object-name\": \"Boiler room\","
		" \"description\": \"Heating \\\"north\\\" wing, 2nd floor\", \"enabled\": 1, \"objects\": {";
	for (int object = 1; object <= 60; ++object)
	{
		text += (object > 1 ? ", \"" : "\"") + std::to_string(object) + "\": {\"object-identifier\": -" + std::to_string(object + 1)
			+ ", \"object-type-identifier\": 0, \"object-instance-nr\": " + std::to_string(object)
			+ ", \"cov-enabled\": 1, \"enabled\": 1, \"properties\": {";
		for (int property = 1; property <= 8; ++property)
		{
			text += (property > 1 ? ", \"" : "\"") + std::to_string(property) + "\": {\"object-identifier\": -1,"
				" \"property-in-object-type-identifier\": " + std::to_string(100 + property)
				+ ", \"port-identifier\": -1, \"poll-rate-sec\": 10, \"value\": {\"$base\": \"Real\", \"$value\": "
				+ std::to_string(object) + "." + std::to_string(property) + "}}";
		}
		text += "}}";
	}
	text += "}}";
	return text;
}

std::string numbers()
{
	std::mt19937 random(1);
	std::uniform_int_distribution<int> digit(0, 9);
	std::string text = "[";
	for (int i = 0; i < 10000; ++i)
	{
		if (i > 0)
			text += ",";
		switch (i % 4)
		{
		case 0: text += std::to_string(random() % 100000); break;
		case 1: text += "-" + std::to_string(random() % 1000) + "." + std::to_string(digit(random)) + "5"; break;
		case 2: text += std::to_string(digit(random)) + ".25e-" + std::to_string(digit(random)); break;
		default: text += "0"; break;
		}
	}
	return text + "]";
}

std::string strings()
{
	std::string text = "[";
	for (int i = 0; i < 2000; ++i)
	{
		if (i > 0)
			text += ",";
		switch (i % 3)
		{
		case 0: text += "\"Temperature sensor " + std::to_string(i) + " in the supply air duct\""; break;
		case 1: text += "\"line\\nbreak \\\"quoted\\\" tab\\t back\\\\slash \\u00e9\\u20AC \\uD834\\uDD1E\""; break;
		default: text += "\"Zone s\xc3\xbc" "d \xe2\x80\x93 Raumtemperatur \xf0\x9f\x8c\xa1\""; break;
		}
	}
	return text + "]";
}

const std::string& document(int which)
{
	static const std::string documents[] = {
		configurationBody(),
		numbers(),
		strings(),
		"{\"$base\": \"Real\", \"$value\": \"21.5\"}",
	};
	return documents[which];
}

void reportThroughput(benchmark::State& state, const std::string& text)
{
	state.counters["MB"] = benchmark::Counter(static_cast<double>(text.size()) / 1e6,
		benchmark::Counter::kIsIterationInvariantRate);
	state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_JsonValue(benchmark::State& state)
{
	const std::string& text = document(static_cast<int>(state.range(0)));
	for (auto _: state)
	{
		std::istringstream in(text);
		JSONParser parser(in);
		JSValue::Ptr pRoot = parser.parse();
		benchmark::DoNotOptimize(pRoot.get());
	}
	reportThroughput(state, text);
}

void BM_PocoJson(benchmark::State& state)
{
	const std::string& text = document(static_cast<int>(state.range(0)));
	for (auto _: state)
	{
		Poco::JSON::Parser parser;
		Poco::Dynamic::Var root = parser.parse(text);
		benchmark::DoNotOptimize(root);
	}
	reportThroughput(state, text);
}

// Argument: 0 configuration body, 1 numbers, 2 strings, 3 PUT body.
BENCHMARK(BM_JsonValue)->DenseRange(0, 3);
BENCHMARK(BM_PocoJson)->DenseRange(0, 3);

} // namespace

BENCHMARK_MAIN();
