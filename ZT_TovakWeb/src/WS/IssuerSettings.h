//
// IssuerSettings.h
//
// The internal token issuer's settings as the token service takes them.
//

#ifndef ZT_TovakWeb_IssuerSettings_INCLUDED
#define ZT_TovakWeb_IssuerSettings_INCLUDED

namespace ZT {
namespace TovakWeb {

namespace Entity {
class TkAuthInt;
}

class IssuerSettings
	/// Static members only. The row of tk_auth_int is written over REST with checks, but a row damaged by
	/// hand (a lifetime of -1, a credential NULL, a switch that is a text) or deleted would make every
	/// token request fail, and with it the way to mend the row. The token service therefore reads each
	/// column that does not hold what it takes (the switch an integer, the credentials texts, the
	/// lifetime 1 to 4294967295 seconds) as the default of its column in the schema, which is the value
	/// of a new database; the row itself is left as stored until a write mends it.
{
public:
	static void read(Entity::TkAuthInt& row);
		/// The stored row, every damaged column holding its default; all defaults when the row is missing.

	static void checkAtStart();
		/// Puts a missing row back with the defaults (logged with definition 3062), so that writes over
		/// REST land in it, and logs the damaged columns with the values that serve for them (3061).
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_IssuerSettings_INCLUDED
