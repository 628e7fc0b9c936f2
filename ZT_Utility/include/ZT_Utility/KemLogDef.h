//
// KemLogDef.h
//
// The reader of the log definitions in table lg_log_def.
//

#ifndef ZT_Utility_KemLogDef_INCLUDED
#define ZT_Utility_KemLogDef_INCLUDED

#include <string>

namespace ZT {
namespace Utility {

class KemLogDef
	/// Looks up a log definition: the log system it belongs to, its priority, its short name and
	/// its text with the placeholders "{0}", "{1}", ... for the entry's parameters.
{
public:
	struct Data
		/// One log definition as read.
	{
		int id = -1;
			/// The definition number; -1 until a lookup finds it.

		int logSystemId = -1;
			/// id_lg_log_system of the definition.

		unsigned int priority = 0;
			/// A Poco message priority (1 fatal .. 8 trace); 0 when none was found.

		std::string shortcut;
			/// The definition's short name.

		std::string text;
			/// The wording with its placeholders.
	};

	KemLogDef();
	~KemLogDef();

	static int get(int id, Data& data);
		/// Reads definition id from the main database into data. Returns 1 when it exists with a
		/// priority, 0 when there is no such row or its priority is 0, and -1 when the lookup
		/// failed (the failure is not reported otherwise).
};

} } // namespace ZT::Utility

#endif // ZT_Utility_KemLogDef_INCLUDED
