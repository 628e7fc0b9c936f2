//
// ServiceFuzzing.h
//
// Shared by the service decoders' fuzz targets: a check that stops the run, and the octets of an APDU
// after its header, so that re-encoded parameters can be decoded again.
//

#ifndef BACnetStack_ServiceFuzzing_INCLUDED
#define BACnetStack_ServiceFuzzing_INCLUDED

#include <bacnet-stack/config.h>
#include <cstdint>
#include <cstdlib>

namespace ServiceFuzzing
{

inline void require(bool condition)
	/// A broken promise of a codec: the fuzzer reports the input as a crash.
{
	if (!condition)
		std::abort();
}

inline uint32_t inputLength(size_t size)
	/// The fuzzer's input length as a decoder length; inputs never exceed an APDU by much.
{
	return static_cast<uint32_t>(size > 4 * MAX_APDU ? 4 * MAX_APDU : size);
}

} // namespace ServiceFuzzing

#endif // BACnetStack_ServiceFuzzing_INCLUDED
