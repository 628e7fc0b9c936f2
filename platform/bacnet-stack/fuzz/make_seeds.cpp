//
// make_seeds.cpp
//
// Writes the unit tests' service APDUs as seed inputs of the fuzz targets: <directory>/fuzz_<decoder>/<sample>,
// each holding the octets that decoder reads.
//

#include "ServiceSamples.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: make_seeds <directory>\n");
		return 2;
	}
	const std::string root = argv[1];
	for (const BACnetStackTest::ServiceSample& sample : BACnetStackTest::serviceSamples())
	{
		const std::string directory = root + "/fuzz_" + sample.decoder;
		mkdir(directory.c_str(), 0755);
		const std::string path = directory + "/" + sample.name;
		FILE* file = std::fopen(path.c_str(), "wb");
		if (!file)
		{
			std::perror(path.c_str());
			return 1;
		}
		std::fwrite(sample.apdu.data() + sample.header, 1, sample.apdu.size() - sample.header, file);
		std::fclose(file);
	}
	return 0;
}
