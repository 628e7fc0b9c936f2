//
// AuthCache.h
//
// What the bearer-token check needs on every request, kept between requests.
//

#ifndef ZT_TovakWeb_AuthCache_INCLUDED
#define ZT_TovakWeb_AuthCache_INCLUDED

#include <Poco/Nullable.h>
#include <Poco/Types.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZT {
namespace TovakWeb {

class AuthCache
	/// The authorization settings that every request reads and the bearer tokens already found valid,
	/// so that a request with a known token costs neither statements nor a signature check.
	///
	/// Everything kept belongs to one generation of the settings: invalidate() starts the next one and
	/// forgets what was kept. Whoever writes an authorization setting or changes a key calls it after
	/// the write. A reader notes generation() before it reads the database and hands that number back
	/// when it keeps its result: a result read before a write that has meanwhile invalidated the cache
	/// is then dropped instead of kept. Safe for concurrent use.
{
public:
	struct Settings
		/// The columns of tk_auth_int, tk_auth_ext, tk_auth_general and tk_auth_group_uuid that a
		/// request check reads, as stored (NULL kept as such).
	{
		Poco::Nullable<bool> internalActive;
		Poco::Nullable<std::string> primaryUri;
		Poco::Nullable<std::string> secondaryUri;
		Poco::Nullable<std::string> deviceUuid;
		std::vector<Poco::Nullable<std::string>> groupUuids;

		bool isComplete() const;
			/// No column is NULL. Only complete settings are kept: a NULL is also what a failed read leaves.
	};

	struct Grant
		/// What a valid token grants: its scope, until its expiry (seconds since the epoch, inclusive).
	{
		std::string scope;
		Poco::Int64 expiry = 0;
	};

	explicit AuthCache(std::size_t maxTokens);

	void follow(Poco::UInt64 source);
		/// What is kept was read from the database session of the serial source
		/// (TulDbSession::serial); another source, or none (0), ends the generation.

	Poco::UInt64 generation() const;
		/// The current generation; to be noted before the database is read.

	void invalidate();
		/// Forgets the settings and every token, and starts a new generation.

	std::shared_ptr<const Settings> settings() const;
		/// The kept settings, or null.

	void keepSettings(const std::shared_ptr<const Settings>& settings, Poco::UInt64 readInGeneration);
		/// Keeps complete settings read in the generation, unless it has ended meanwhile.

	bool findGrant(const std::string& token, Poco::Int64 now, Grant& grant);
		/// True with the grant of a token kept as valid whose expiry has not passed at now (seconds since
		/// the epoch); an expired one is forgotten.

	void keepGrant(const std::string& token, const Grant& grant, Poco::UInt64 validatedInGeneration, Poco::Int64 now);
		/// Keeps the grant of a token found valid in the generation, unless that has ended meanwhile. At
		/// the bound, expired grants are dropped first and, if none was, every grant.

	static AuthCache& shared();
		/// The web service's cache, bounded to 256 tokens.

private:
	struct Kept
		/// What forget() took out, freed by its holder once the lock is released.
	{
		std::shared_ptr<const Settings> settings;
		std::unordered_map<std::string, Grant> grants;
	};

	void forget(Kept& forgotten);
		/// Starts the next generation and hands over what was kept; the lock is held.

	mutable std::mutex _mutex;
	const std::size_t _maxTokens;
	Poco::UInt64 _generation = 0;
	Poco::UInt64 _source = 0;
	std::shared_ptr<const Settings> _settings;
	std::unordered_map<std::string, Grant> _grants;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_AuthCache_INCLUDED
