//
// KnownClients.cpp
//

#include "WS/KnownClients.h"

#include "WS/BACnetWS/Db/DatabaseSupport.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include <Poco/Data/Statement.h>

#include <algorithm>

namespace ZT {
namespace TovakWeb {

namespace DatabaseSupport = BACnetWS::DatabaseSupport;

// Keeps a short list of addresses per account in memory, the latest first, and mirrors it in a
// database table. knows() and remember() take _mutex and then call follow(), which loads the table
// when the main session's serial has changed. remember() updates the memory under the lock and
// calls store() after releasing it.
void KnownClients::follow()
{
	const Poco::UInt64 session = BACnetWS::Database::mainSessionSerial();
	if (session == 0 || session == _session)
		return;
	// Collected in a local map: if the read fails, _accounts and _session stay as they are and the
	// next call tries again.
	std::map<std::string, std::deque<std::string>> read;
	const bool done = DatabaseSupport::guarded(__FILE__, __LINE__, [&]
	{
		const DatabaseSupport::SessionPtr main = DatabaseSupport::mainSession();
		std::string account;
		std::string address;
		Poco::Data::Statement statement(*main);
		// The highest id comes first, so push_back leaves the latest address in front and the rows
		// beyond the limit are skipped.
		statement << "SELECT account, address FROM tk_auth_known_client ORDER BY id_tk_auth_known_client DESC",
			Poco::Data::Keywords::into(account), Poco::Data::Keywords::into(address);
		DatabaseSupport::forEachRow(statement, [&]
		{
			std::deque<std::string>& known = read[account];
			if (known.size() < ADDRESSES_PER_ACCOUNT)
				known.push_back(address);
		});
	});
	if (!done)
		return;
	// What this run learnt before the read (a database that could not be read at first) is kept.
	for (const auto& account : _accounts)
		for (auto it = account.second.rbegin(); it != account.second.rend(); ++it)
		{
			// Memory is walked from its oldest address to its latest, so that push_front restores
			// its order: memory C, B over stored B, A gives C, B, A.
			std::deque<std::string>& known = read[account.first];
			if (std::find(known.begin(), known.end(), *it) == known.end())
				known.push_front(*it);
			if (known.size() > ADDRESSES_PER_ACCOUNT)
				known.pop_back();
		}
	_accounts.swap(read);
	_session = session;
}

bool KnownClients::knows(const std::string& account, const std::string& address)
{
	std::lock_guard<std::mutex> lock(_mutex);
	follow();
	const auto it = _accounts.find(account);
	return it != _accounts.end() && std::find(it->second.begin(), it->second.end(), address) != it->second.end();
}

void KnownClients::remember(const std::string& account, const std::string& address)
{
	bool stored = false;
	{
		std::lock_guard<std::mutex> lock(_mutex);
		follow();
		std::deque<std::string>& known = _accounts[account];
		const auto it = std::find(known.begin(), known.end(), address);
		// The position is taken before the address moves to the front. With 16 addresses kept,
		// positions 0 to 7 are not stored, 8 to 15 are, and a new address counts as 16 and is
		// stored too.
		const std::size_t position = it == known.end() ? ADDRESSES_PER_ACCOUNT : static_cast<std::size_t>(it - known.begin());
		if (it != known.end())
			known.erase(it);
		known.push_front(address);
		if (known.size() > ADDRESSES_PER_ACCOUNT)
			known.pop_back();
		stored = position >= ADDRESSES_PER_ACCOUNT / 2;
	}
	// Outside the lock: a commit waits for the disk, and other checks need not wait for it.
	if (stored)
		store(account, address);
}

void KnownClients::store(const std::string& account, const std::string& address)
{
	DatabaseSupport::guarded(__FILE__, __LINE__, [&]
	{
		const DatabaseSupport::SessionPtr main = DatabaseSupport::mainSession();
		// The daemon's own write: it is not held with a configuration save that a client keeps open.
		DatabaseSupport::AtomicWrite write(*main);
		// Deleting and inserting again, instead of updating, gives the address a new id, and the
		// id is what follow() and the trim below sort by.
		Poco::Data::Statement remove(*main);
		remove << "DELETE FROM tk_auth_known_client WHERE account=? AND address=?";
		DatabaseSupport::bindAll(remove, account, address);
		remove.execute();
		Poco::Data::Statement insert(*main);
		insert << "INSERT INTO tk_auth_known_client (account, address, logged_in) VALUES (?, ?, datetime('now'))";
		DatabaseSupport::bindAll(insert, account, address);
		insert.execute();
		Poco::Data::Statement trim(*main);
		trim << "DELETE FROM tk_auth_known_client WHERE account=? AND id_tk_auth_known_client NOT IN "
			"(SELECT id_tk_auth_known_client FROM tk_auth_known_client WHERE account=? "
			"ORDER BY id_tk_auth_known_client DESC LIMIT ?)";
		DatabaseSupport::bindAll(trim, account, account, static_cast<int>(ADDRESSES_PER_ACCOUNT));
		trim.execute();
		// Reached when all three statements have succeeded, since an exception from one of them
		// skips it.
		write.commit();
	});
}

void KnownClients::forgetForTests()
{
	std::lock_guard<std::mutex> lock(_mutex);
	_accounts.clear();
	// Serial 0 stands for "nothing read yet", so the next follow() with an open main session loads
	// the table.
	_session = 0;
}

KnownClients& KnownClients::shared()
{
	static KnownClients clients;
	return clients;
}

} } // namespace ZT::TovakWeb
