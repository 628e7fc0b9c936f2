// A raw-latency HTTP client: N keep-alive connections, each sending its next GET the moment the answer to the last
// one is whole, all on one thread and one epoll set. Every request's own time, from its send to the last octet of
// its answer, is recorded as it was: no correction for requests that a stalled server kept from being sent, so a
// stall shows as the one long request that waited through it. Prints the figures of the run on one line:
//
//   requests N errors E p50 MS p99 MS p99.9 MS max MS over100 K
//
// (K requests took more than 100 ms). An answer must carry Content-Length; anything else counts as an error and
// ends its connection, which is opened again.
//
//   web_latency_client --port P [--host 127.0.0.1] [--path /] [--connections 16] [--seconds 4]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Client
{
	int fd = -1;
	std::string received;
	Clock::time_point sent;
};

struct Options
{
	std::string host = "127.0.0.1";
	int port = 0;
	std::string path = "/";
	int connections = 16;
	double seconds = 4;
};

bool open(Client& client, const Options& options, int epoll)
{
	client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (client.fd < 0)
		return false;
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<std::uint16_t>(options.port));
	::inet_pton(AF_INET, options.host.c_str(), &address.sin_addr);
	const int one = 1;
	::setsockopt(client.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
	// Connected blocking, then read without blocking: a loopback connect returns at once.
	if (::connect(client.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
	{
		::close(client.fd);
		client.fd = -1;
		return false;
	}
	epoll_event event{};
	event.events = EPOLLIN;
	event.data.ptr = &client;
	::epoll_ctl(epoll, EPOLL_CTL_ADD, client.fd, &event);
	return true;
}

bool send(Client& client, const std::string& request)
{
	client.received.clear();
	client.sent = Clock::now();
	// A request this small goes into an empty send queue whole.
	return ::send(client.fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
}

/// The length of the whole answer once its head is in, 0 while it is not, -1 for one without Content-Length.
long answerLength(const std::string& received)
{
	const std::size_t end = received.find("\r\n\r\n");
	if (end == std::string::npos)
		return 0;
	std::size_t at = received.find("\r\n");
	while (at < end)
	{
		const std::size_t next = received.find("\r\n", at + 2);
		const std::string line = received.substr(at + 2, next - at - 2);
		if (line.size() > 15 && ::strncasecmp(line.c_str(), "content-length:", 15) == 0)
			return static_cast<long>(end + 4) + std::atol(line.c_str() + 15);
		at = next;
	}
	return -1;
}

double percentile(const std::vector<double>& sorted, double share)
{
	if (sorted.empty())
		return 0;
	const std::size_t index = std::min(sorted.size() - 1, static_cast<std::size_t>(share * static_cast<double>(sorted.size())));
	return sorted[index];
}

} // namespace

int main(int argc, char** argv)
{
	Options options;
	for (int i = 1; i + 1 < argc; i += 2)
	{
		const std::string name = argv[i];
		const char* value = argv[i + 1];
		if (name == "--host")
			options.host = value;
		else if (name == "--port")
			options.port = std::atoi(value);
		else if (name == "--path")
			options.path = value;
		else if (name == "--connections")
			options.connections = std::atoi(value);
		else if (name == "--seconds")
			options.seconds = std::atof(value);
	}
	if (options.port <= 0 || options.connections <= 0)
	{
		std::fprintf(stderr, "usage: web_latency_client --port P [--host H] [--path /] [--connections N] [--seconds S]\n");
		return 2;
	}
	const std::string request = "GET " + options.path + " HTTP/1.1\r\nHost: " + options.host + "\r\n\r\n";
	const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
	std::vector<Client> clients(static_cast<std::size_t>(options.connections));
	std::vector<double> times;
	times.reserve(1 << 20);
	long errors = 0;
	for (Client& client : clients)
	{
		if (!open(client, options, epoll) || !send(client, request))
		{
			std::fprintf(stderr, "web_latency_client: cannot connect to %s:%d\n", options.host.c_str(), options.port);
			return 1;
		}
	}
	const Clock::time_point end = Clock::now() + std::chrono::microseconds(static_cast<long long>(options.seconds * 1e6));
	std::vector<epoll_event> events(clients.size());
	char buffer[65536];
	while (Clock::now() < end)
	{
		const int ready = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
		if (ready < 0 && errno != EINTR)
			break;
		for (int i = 0; i < ready; ++i)
		{
			Client& client = *static_cast<Client*>(events[static_cast<std::size_t>(i)].data.ptr);
			const ssize_t got = ::recv(client.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
			if (got < 0 && (errno == EAGAIN || errno == EINTR))
				continue;
			long length = 0;
			if (got > 0)
			{
				client.received.append(buffer, static_cast<std::size_t>(got));
				length = answerLength(client.received);
				if (length > 0 && static_cast<long>(client.received.size()) < length)
					continue;
				if (length == 0)
					continue;
			}
			if (got > 0 && length > 0 && static_cast<long>(client.received.size()) == length)
			{
				times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - client.sent).count());
				if (send(client, request))
					continue;
			}
			// Closed, an error, an answer without a length, or octets beyond the answer: count it, start over.
			++errors;
			::close(client.fd);
			if (!open(client, options, epoll) || !send(client, request))
				return 1;
		}
	}
	std::sort(times.begin(), times.end());
	const long over = static_cast<long>(times.end() - std::upper_bound(times.begin(), times.end(), 100.0));
	std::printf("requests %zu errors %ld p50 %.3f p99 %.3f p99.9 %.3f max %.3f over100 %ld\n", times.size(), errors,
		percentile(times, 0.5), percentile(times, 0.99), percentile(times, 0.999), times.empty() ? 0.0 : times.back(), over);
	return 0;
}
