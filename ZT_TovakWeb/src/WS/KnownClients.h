//
// KnownClients.h
//
// The addresses that each account has logged in from, kept across restarts.
//

#ifndef ZT_TovakWeb_KnownClients_INCLUDED
#define ZT_TovakWeb_KnownClients_INCLUDED

#include <Poco/Types.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace ZT {
namespace TovakWeb {

class KnownClients
	/// The last addresses that passed a credential check of each account, the latest first. An
	/// account is held back for guesses made elsewhere only at the addresses it does not know, so
	/// this memory is what keeps its user served during an attack: it is kept in the main
	/// database (tk_auth_known_client) and read again after a restart or another main session.
	/// A database that cannot be read or written leaves the memory of this run in force.
	/// Safe for concurrent use.
{
public:
	static const std::size_t ADDRESSES_PER_ACCOUNT = 16;

	bool knows(const std::string& account, const std::string& address);
		/// The address is one of the last that passed a check of the account.

	void remember(const std::string& account, const std::string& address);
		/// The address passed a check of the account. Stored when it is new to the account or among
		/// the older half of its addresses, so that a client that logs in again and again from one
		/// place writes nothing.

	void forgetForTests();
		/// Forgets what is kept in memory; the database is read again at the next use.

	static KnownClients& shared();
		/// The web service's memory.

private:
	void follow();
		/// Reads the database when the main session is another than the one read (or none was).
	static void store(const std::string& account, const std::string& address);

	std::mutex _mutex;
	Poco::UInt64 _session = 0;
	std::map<std::string, std::deque<std::string>> _accounts;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_KnownClients_INCLUDED
