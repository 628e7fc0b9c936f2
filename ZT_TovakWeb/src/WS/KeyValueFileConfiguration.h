//
// KeyValueFileConfiguration.h
//
// The line-file model of a file of key lines ("key=value") and comments.
//

#ifndef ZT_TovakWeb_KeyValueFileConfiguration_INCLUDED
#define ZT_TovakWeb_KeyValueFileConfiguration_INCLUDED

#include "WS/LineFileConfiguration.h"

namespace ZT {
namespace TovakWeb {

class KeyValueFileConfiguration: public LineFileConfiguration
	/// A comment is kept under "comment." and its entry number; a key line under its key name,
	/// with everything after its first "=" as the value (a value may itself hold "="). A key line
	/// is written back as key name, "=" and value, without blanks.
{
protected:
	KeyValueFileConfiguration(const char* source);
	~KeyValueFileConfiguration();

	void parseLine(std::istream& in, int entry) override;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_KeyValueFileConfiguration_INCLUDED
