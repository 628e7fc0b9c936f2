//
// FuzzCheck.h
//
// The promise check of the web library's fuzz targets.
//

#ifndef ZT_Test_FuzzCheck_INCLUDED
#define ZT_Test_FuzzCheck_INCLUDED

#include <cstdio>
#include <cstdlib>

namespace ZT {
namespace Test {

/// Aborts the run, which libFuzzer reports with the input, when the code under test broke a promise.
inline void check(bool condition, const char* what)
{
	if (!condition)
	{
		std::fprintf(stderr, "broken promise: %s\n", what);
		std::abort();
	}
}

} } // namespace ZT::Test

#endif // ZT_Test_FuzzCheck_INCLUDED
