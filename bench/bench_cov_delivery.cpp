// COV notifications delivered per second through the daemon's web service, from one stream of BACnet writes to
// 10 WebSocket clients and 10 HTTP callbacks, with the delivery latency (write answered by the daemon → document
// at the receiver) at p50 and p99. The world is the one of the web process tests: the demo daemon in a network
// namespace of its own, the remote device of bacnet-js-tree-device.js, and tests/web/support/cov-peers.py as the
// receivers. Everything that carries the token goes over the secure listener (the plain one refuses credentials
// while the secure one runs): the writes, the subscriptions and the WebSockets. Run by hand:
// bench_cov_delivery [writes, default 200] [pause between writes in ms, default 20] [held callbacks, default 0]: the
// held callbacks (half answer after 5 s, half never) are subscribed just before the writes, new to the daemon.

#include "BACnetTreeFixture.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/StreamCopier.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::ChildProcess;

namespace {

const char* const PYTHON = "/usr/bin/python3";
const std::string PEERS = std::string(ZT_SOURCE_DIR) + "/tests/web/support/cov-peers.py";
const int RECEIVERS = 10;
const int FIRST_PORT = 9301;

double now()
{
	return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

/// The value and arrival time of each "post"/"frame" line of a receiver: the document's text holds the written
/// value as "$value":"<number>".
void collect(const ChildProcess& process, std::map<int, std::vector<double>>& arrivals, std::size_t& documents)
{
	for (const ChildProcess::Line& line : process.stdoutLines())
	{
		if (line.text.rfind("post ", 0) != 0 && line.text.rfind("frame ", 0) != 0)
			continue;
		const std::string marker = "$value\\\":\\\"";
		const std::size_t at = line.text.find(marker);
		if (at == std::string::npos)
			continue;
		const double value = std::atof(line.text.c_str() + at + marker.size());
		const double arrived = std::atof(line.text.c_str() + line.text.rfind(' ') + 1);
		if (value >= 1000)
		{
			arrivals[static_cast<int>(value)].push_back(arrived);
			++documents;
		}
	}
}

double percentile(std::vector<double> values, double p)
{
	if (values.empty())
		return 0;
	std::sort(values.begin(), values.end());
	return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char** argv)
{
	const int writes = argc > 1 ? std::atoi(argv[1]) : 200;
	const int pauseMs = argc > 2 ? std::atoi(argv[2]) : 20;
	const int held = argc > 3 ? std::atoi(argv[3]) : 0;
	std::unique_ptr<BACnetTreeWorld> world;
	try
	{
		world.reset(new BACnetTreeWorld);
	}
	catch (const std::exception& e)
	{
		std::cerr << "no world: " << e.what() << std::endl;
		return 1;
	}
	const std::string path = "/.bacnet/.local/1234/analog-value,1/present-value";
	std::vector<std::unique_ptr<ChildProcess>> receivers;
	for (int i = 0; i < RECEIVERS; ++i)
	{
		const int port = FIRST_PORT + i;
		receivers.emplace_back(new ChildProcess({PYTHON, PEERS, "receiver", std::to_string(port)}, ZT::Test::currentEnvironment()));
		receivers.back()->waitForOutput("ready", ZT::Test::WEB_WAIT_MS);
		const ZT::Test::HttpReply created = world->request("POST", "/bacnetws/.subs?alt=json", "{\"label\":\"bench\","
			"\"callback\":\"http://127.0.0.1:" + std::to_string(port) + "/cov\",\"lifetime\":3600,\"covs\":[{\"path\":\""
			+ path + "\"}]}");
		if (created.status != 200 && created.status != 201)
		{
			std::cerr << "callback subscription refused: " << created.status << " " << created.body << std::endl;
			return 1;
		}
	}
	for (int i = 0; i < RECEIVERS; ++i)
	{
		const ZT::Test::HttpReply created = world->request("POST", "/bacnetws/.subs?alt=json", "{\"label\":\"bench\","
			"\"callback\":\"http://127.0.0.1/bacnetws/cov-http-to-ws-proxy\",\"lifetime\":3600,\"covs\":[{\"path\":\"" + path + "\"}]}");
		if (created.status != 200 && created.status != 201)
		{
			std::cerr << "WebSocket subscription refused: " << created.status << " " << created.body << std::endl;
			return 1;
		}
		const std::string id = created.body.substr(created.body.rfind('/') + 1);
		receivers.emplace_back(new ChildProcess({PYTHON, PEERS, "websocket", "wss://127.0.0.1:"
			+ std::to_string(BACnetTreeWorld::HTTPS_PORT) + "/bacnetws/cov-http-to-ws-proxy/" + id + "?alt=json",
			world->token, "600"}, ZT::Test::currentEnvironment()));
		if (!receivers.back()->waitForOutput("open", ZT::Test::WEB_WAIT_MS))
		{
			std::cerr << "WebSocket not opened: " << receivers.back()->output() << std::endl;
			return 1;
		}
	}
	std::this_thread::sleep_for(std::chrono::seconds(2));
	for (int i = 0; i < held; ++i)
	{
		const int port = FIRST_PORT + 100 + i;
		receivers.emplace_back(new ChildProcess({PYTHON, PEERS, "receiver", std::to_string(port), "--delay",
			i % 2 == 0 ? "5" : "600"}, ZT::Test::currentEnvironment()));
		receivers.back()->waitForOutput("ready", ZT::Test::WEB_WAIT_MS);
		world->request("POST", "/bacnetws/.subs?alt=json", "{\"label\":\"held\",\"callback\":\"http://127.0.0.1:"
			+ std::to_string(port) + "/cov\",\"lifetime\":3600,\"covs\":[{\"path\":\"" + path + "\"}]}");
	}

	// One stream of writes over one kept-alive connection; each value names its write. The daemon's certificate
	// is its own, self-signed: the bench takes it unchecked, as the receivers do.
	const Poco::Net::Context::Ptr context(new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", "",
		Poco::Net::Context::VERIFY_NONE));
	Poco::Net::HTTPSClientSession session("127.0.0.1", BACnetTreeWorld::HTTPS_PORT, context);
	std::map<int, double> written;
	int refusedWrites = 0;
	const double started = now();
	for (int i = 0; i < writes; ++i)
	{
		const int value = 1000 + i;
		const std::string body = std::to_string(value);
		Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_PUT,
			"/bacnetws/.bacnet/.local/1234/analog-value,1/present-value?alt=plain", Poco::Net::HTTPMessage::HTTP_1_1);
		request.set("Authorization", "Bearer " + world->token);
		request.setContentLength(static_cast<std::streamsize>(body.size()));
		request.setKeepAlive(true);
		session.sendRequest(request) << body;
		Poco::Net::HTTPResponse response;
		std::istream& in = session.receiveResponse(response);
		std::string answer;
		Poco::StreamCopier::copyToString(in, answer);
		written[value] = now();
		if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_NO_CONTENT && response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
		{
			if (refusedWrites++ == 0)
				std::cerr << "write refused: " << response.getStatus() << " " << answer << std::endl;
		}
		if (pauseMs > 0)
			std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
	}
	const double writesEnded = now();
	const std::size_t expected = static_cast<std::size_t>(writes) * RECEIVERS;
	std::printf("writes %d in %.2f s (%.1f/s), %d refused\n", writes, writesEnded - started, writes / (writesEnded - started),
		refusedWrites);
	const char* const kinds[] = {"HTTP callbacks", "WebSocket clients"};
	for (int kind = 0; kind < 2; ++kind)
	{
		std::map<int, std::vector<double>> arrivals;
		std::size_t documents = 0;
		for (int round = 0; round < 60; ++round)
		{
			arrivals.clear();
			documents = 0;
			for (int i = 0; i < RECEIVERS; ++i)
				collect(*receivers[static_cast<std::size_t>(kind * RECEIVERS + i)], arrivals, documents);
			if (documents >= expected)
				break;
			std::this_thread::sleep_for(std::chrono::milliseconds(500));
		}
		std::vector<double> latencies;
		double last = started;
		for (const auto& entry : arrivals)
		{
			for (double arrived : entry.second)
			{
				latencies.push_back((arrived - written[entry.first]) * 1000);
				last = std::max(last, arrived);
			}
		}
		std::printf("%d %s: %zu of %zu documents, %.1f documents/s; latency p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
			RECEIVERS, kinds[kind], documents, expected, static_cast<double>(documents) / (last - started),
			percentile(latencies, 0.5), percentile(latencies, 0.99), percentile(latencies, 1.0));
	}
	return 0;
}
