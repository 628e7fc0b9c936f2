//
// TsharkDissector.cpp
//

#include "TsharkDissector.h"

#include <bacnet-stack/apdu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace BACnetTshark
{

namespace
{

// The space before the key and the =" after it make the match exact: "name" does not match inside
// showname="...", nor does "show". A value without a closing quote runs to the end of the line.
std::string attribute(const std::string& line, const std::string& key)
	/// The unescaped value of key="..." in one PDML line, or the empty text.
{
	const std::string open = " " + key + "=\"";
	const size_t start = line.find(open);
	if (start == std::string::npos)
		return "";
	const size_t from = start + open.size();
	const size_t end = line.find('"', from);
	std::string raw = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
	// &amp; must come last: "&amp;lt;" stands for the text "&lt;", and decoding the ampersand
	// first would turn it into "<".
	static const std::pair<const char*, const char*> ENTITIES[] = {
	    {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
	for (const auto& entity : ENTITIES)
	{
		// The search resumes behind the replaced character, so an ampersand just produced is not
		// decoded again.
		for (size_t at = raw.find(entity.first); at != std::string::npos; at = raw.find(entity.first, at + 1))
			raw.replace(at, std::char_traits<char>::length(entity.first), entity.second);
	}
	return raw;
}

// Works line by line, not as an XML parser, and so relies on tshark putting each element on a line
// of its own. Nesting is flattened into one list per packet, and elements before the first packet
// are skipped. Empty input gives no packets.
std::vector<Packet> parsePdml(const std::string& pdml)
{
	std::vector<Packet> packets;
	std::istringstream lines(pdml);
	std::string line;
	while (std::getline(lines, line))
	{
		if (line.find("<packet>") != std::string::npos)
			packets.emplace_back();
		else if (!packets.empty() && (line.find("<field ") != std::string::npos || line.find("<proto ") != std::string::npos))
			packets.back().fields.push_back(Field{attribute(line, "name"), attribute(line, "show")});
	}
	return packets;
}

// The exit status is dropped, so a failed command shows only in missing or short output.
std::string run(const std::string& command)
	/// Standard output of a shell command; the command bounds its own time.
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (!pipe)
		return output;
	char buffer[4096];
	size_t read = 0;
	while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, read);
	pclose(pipe);
	return output;
}

void writeHexDump(std::ostream& text, const Octets& octets)
	/// One frame in the offset-and-octets form text2pcap reads; offset 0 starts a new packet.
{
	for (size_t offset = 0; offset < octets.size(); offset += 16)
	{
		char digits[24]; // room for the widest size_t in hex
		std::snprintf(digits, sizeof(digits), "%06zx", offset);
		std::string line(digits);
		const size_t end = std::min(octets.size(), offset + 16);
		for (size_t index = offset; index < end; ++index)
		{
			std::snprintf(digits, sizeof(digits), " %02X", octets[index]);
			line += digits;
		}
		text << line << "\n";
	}
}

} // namespace

// Gives "1,2" for a field shown twice with 1 and 2, and the empty text when the field is absent.
std::string Packet::values(const std::string& name) const
{
	std::string joined;
	for (const Field& field : fields)
	{
		if (field.name == name)
			joined += (joined.empty() ? "" : ",") + field.show;
	}
	return joined;
}

bool Packet::hasText(const std::string& text) const
{
	for (const Field& field : fields)
	{
		if (field.name.empty() && field.show == text)
			return true;
	}
	return false;
}

Octets frame(const Octets& apdu, bool broadcast)
{
	const bool confirmed = !apdu.empty() && (apdu[0] & BACNET_PDU_TYPE_MASK) == PDU_TYPE_CONFIRMED_SERVICE_REQUEST;
	Octets octets = {0x81, static_cast<uint8_t>(broadcast ? 0x0B : 0x0A), 0, 0, 0x01,
	                 static_cast<uint8_t>(confirmed ? 0x04 : 0x00)};
	octets.insert(octets.end(), apdu.begin(), apdu.end());
	// The length counts the whole frame with its six header octets, high octet first, and is
	// filled in once the APDU is in place: an APDU of 300 octets gives 306, written as 01 32.
	octets[2] = static_cast<uint8_t>(octets.size() >> 8);
	octets[3] = static_cast<uint8_t>(octets.size() & 0xFF);
	return octets;
}

std::vector<Packet> dissect(const std::vector<Octets>& frames)
{
	// mkdtemp replaces the X's in place, hence a writable array. Each call gets its own directory,
	// so tests running at once do not share files.
	char directory[] = "/tmp/bacnet-tshark-XXXXXX";
	if (!mkdtemp(directory))
		return {};
	const std::string dump = std::string(directory) + "/frames.txt";
	const std::string capture = std::string(directory) + "/frames.pcap";
	{
		// The inner block closes the stream, so the dump is completely written before text2pcap
		// opens it.
		std::ofstream text(dump);
		for (const Octets& octets : frames)
			writeHexDump(text, octets);
	}
	// Both UDP ports are 47808, by which tshark recognizes the payload as BACnet/IP. If no capture
	// results, tshark prints no PDML and the list stays empty.
	run("timeout 60 text2pcap -q -u 47808,47808 " + dump + " " + capture + " 2>&1");
	std::vector<Packet> packets = parsePdml(run("timeout 120 tshark -n -r " + capture + " -T pdml 2>/dev/null"));
	run("rm -rf " + std::string(directory));
	return packets;
}

// Unlike the files of dissect, the capture belongs to the caller and is left in place.
std::vector<Packet> dissectCapture(const std::string& capture, const std::string& displayFilter)
{
	std::string command = "timeout 120 tshark -n -r '" + capture + "'";
	if (!displayFilter.empty())
		command += " -Y '" + displayFilter + "'";
	return parsePdml(run(command + " -T pdml 2>/dev/null"));
}

} // namespace BACnetTshark
