//
// make_seeds.cpp
//
// Writes the seed inputs of the data model's fuzz targets: <directory>/<target>/<name>. The service targets start
// from the stack layer's sample APDUs (whole APDUs) and from replies with values that no calendar has; the value
// targets from property values of the catalogue's types in their wire form.
//

#include "ServiceSamples.h"

#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

using Octets = std::vector<uint8_t>;

Octets octets(const std::string& hex)
{
	Octets result;
	for (size_t i = 0; i + 1 < hex.size(); i += 2)
		result.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
	return result;
}

bool write(const std::string& root, const std::string& target, const std::string& name, const Octets& content)
{
	const std::string directory = root + "/" + target;
	mkdir(directory.c_str(), 0755);
	const std::string path = directory + "/" + name;
	FILE* file = std::fopen(path.c_str(), "wb");
	if (!file)
	{
		std::perror(path.c_str());
		return false;
	}
	std::fwrite(content.data(), 1, content.size(), file);
	std::fclose(file);
	return true;
}

// ReadProperty acknowledgements as peers send them: ComplexACK, invoke id 1, the object, the property, the value.
const std::map<std::string, std::string> REPLIES = {
	{"local-date-month-0", "30010C0C020004D219383EA47C000FFF3F"},
	{"local-date-february-30", "30010C0C020004D219383EA47C021E053F"},
	{"local-time-hour-24", "30010C0C020004D219393EB4180000003F"},
	{"start-time-february-30", "30010C0C0500000119 8E3EA47C021EFFB40C0000003F"},
	{"object-list", "30010C0C020004D2194C3EC4020004D2C4000000073F"},
	{"priority-array", "30010C0C0040000119573E00000000000000" "44422A0000" "00000000000000003F"},
	{"log-device-object-property", "30010C0C0500000119843E0C0000000719553C020004D23F"},
	{"time-synchronization-recipients", "30010C0C020004D219743E0C020000640C020000C83F"},
};

// Property values in their wire form: object type, property (two octets), array index (0xFF: all), value.
const std::map<std::string, std::string> VALUES = {
	{"analog-input-present-value", "000055FF4441AC0000"},
	{"analog-input-status-flags", "00006FFF820400"},
	{"analog-input-object-name", "00004DFF7500526F6F6D"},
	{"device-object-list", "08004CFFC4020004D2C400000007C405000001"},
	{"device-object-list-size", "08004C002103"},
	{"analog-output-priority-array", "010057FF00000000000000" "44422A0000" "0000000000000000"},
	{"trend-log-start-time", "14008EFFA47C060106B40C000000"},
	{"trend-log-log-device-object-property", "140084FF0C0000000719553C020004D2"},
	{"trend-log-log-buffer", "140083FF0EA47C060106B40C0000000F1E2C41AC00001F2A0400"},
	{"device-time-synchronization-recipients", "080074FF0C020000641E210066C0A8000ABAC01F"},
	{"device-local-date", "080038FFA47C0301FF"},
	{"device-local-time", "080039FFB40C1E2D07"},
};

std::string withoutBlanks(const std::string& text)
{
	std::string result;
	for (char c : text)
		if (c != ' ')
			result += c;
	return result;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: make_seeds <directory>\n");
		return 2;
	}
	const std::string root = argv[1];
	const char* const serviceTargets[] = {"fuzz_stack_chains", "fuzz_service_records"};
	for (const BACnetStackTest::ServiceSample& sample : BACnetStackTest::serviceSamples())
		for (const char* target : serviceTargets)
			if (!write(root, target, sample.name, sample.apdu))
				return 1;
	for (const auto& reply : REPLIES)
		for (const char* target : serviceTargets)
			if (!write(root, target, reply.first, octets(withoutBlanks(reply.second))))
				return 1;
	for (const auto& value : VALUES)
	{
		const Octets input = octets(withoutBlanks(value.second));
		if (!write(root, "fuzz_value_container", value.first, input))
			return 1;
		// The application values and constructed types read the value octets alone.
		const Octets alone(input.begin() + 4, input.end());
		Octets decodeMode{0};
		decodeMode.insert(decodeMode.end(), alone.begin(), alone.end());
		if (!write(root, "fuzz_application_value", value.first, decodeMode) ||
			!write(root, "fuzz_constructed_types", value.first, alone))
			return 1;
	}
	return 0;
}
