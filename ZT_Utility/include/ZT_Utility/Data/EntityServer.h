//
// EntityServer.h
//
// Reading and writing of entity rows.
//

#ifndef ZT_Utility_Data_EntityServer_INCLUDED
#define ZT_Utility_Data_EntityServer_INCLUDED

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Data/Entity.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <Poco/Data/Statement.h>
#include <Poco/Dynamic/Var.h>

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ZT {
namespace Utility {
namespace Data {

class TulDbSession;

class EntityServer
	/// Reads and writes entity rows on a database session.
	///
	/// Reading: set the extra condition and its values, put getSelectString(row) and into(row) (or
	/// into a std::vector of rows) into a statement on the session and call sqlSelectAndExecute().
	/// Writing: update() runs DELETE, INSERT or UPDATE according to the row's status, writing only
	/// the modified columns of the row's own table, and gives an inserted row the key the database
	/// assigned. The extra condition and ordering are SQL text: only program constants, with every
	/// value bound through a "?" and extraWhereValues.
{
public:
	explicit EntityServer(TulDbSession* session, const std::string* orderBy = nullptr, const std::string* where = nullptr);
		/// Creates a server on the session (not owned) with an optional extra ordering and condition.

	EntityServer(TulDbSession* session, const std::stringstream* orderBy, const std::stringstream* where);
		/// As above, taking the texts of the streams.

	~EntityServer();

	TulDbSession* getSession() const;
		/// The session the server reads and writes on.

	std::string getSelectString(Entity& row) const;
		/// The SELECT of the row's class with the extra condition and ordering.

	int sqlSelectAndExecute(Poco::Data::Statement& select);
		/// Binds the extra condition's values and executes the select, which must be a statement on
		/// the server's session; the session's connection is held while it runs (ConnectionHold).
		/// Returns the rows extracted.

	int readEach(const std::string& select, const std::function<void(const Poco::Data::AbstractExtractor::Ptr&)>& each);
		/// Runs the select on the server's session as a kept statement (TulDbSession::CachedStatement),
		/// with the extra condition's values bound in order, and calls each for every row with an
		/// extractor of the row's columns (the one Poco's own statements use, so values come out of
		/// it exactly as they do through a Poco statement). Returns the rows read. Throws Poco's
		/// SQLite exceptions when the statement fails, and what each throws.

	template <class Row>
	int selectRows(std::vector<Row>& rows, Row& prototype);
		/// Replaces the rows by those the server's condition selects, each a copy of the prototype
		/// whose columns are read from the result; a NULL keeps the prototype's value. Rows hold what
		/// was read before a failure.

	int update(Entity& row, std::vector<DataAutoIncrement>* keys = nullptr);
		/// Writes the row according to its status: 3 deleted, 2 inserted, 1 updated, 0 nothing to write.
		/// An inserted row's (temporary, assigned) keys are appended to keys when given.

	int sqlInsertEntity(Entity& row, std::vector<DataAutoIncrement>* keys = nullptr);
		/// INSERT of the modified updateable columns after the key; the row then carries the assigned
		/// key and a cleared status. Poco::InvalidArgumentException when no key was assigned.

	int sqlUpdateEntity(Entity& row);
		/// UPDATE of the modified updateable columns by key; clears the status when a row was updated.

	int sqlDeleteEntity(Entity& row);
		/// DELETE of the row by key.

	std::vector<Poco::Dynamic::Var> extraWhereValues;
		/// Bound in order to the "?" of the extra condition.
	std::string extraWhere;
		/// Added to every SELECT's WHERE clause.

private:
	TulDbSession* _session;
	std::string _extraOrderBy;
};

//
// inlines
//

template <class Row>
int EntityServer::selectRows(std::vector<Row>& rows, Row& prototype)
{
	rows.clear();
	// A row copied costs a copy of each of its values: the rows are read into a list that never moves them
	// and handed once into rows of the size they need, instead of again at every growth of the vector; a
	// row class that can be moved is moved there, any other copied.
	std::deque<Row> read;
	const auto keep = [&]()
	{
		rows.reserve(read.size());
		for (Row& row: read)
			rows.push_back(std::move(row));
	};
	int count = 0;
	try
	{
		count = readEach(getSelectString(prototype), [&](const Poco::Data::AbstractExtractor::Ptr& extractor)
		{
			read.push_back(prototype);
			Poco::Data::TypeHandler<Entity>::extract(0, read.back(), prototype, extractor);
		});
	}
	catch (...)
	{
		// Rows hold what was read before the failure.
		keep();
		throw;
	}
	keep();
	return count;
}

} // namespace Data
} // namespace Utility
} // namespace ZT

#endif // ZT_Utility_Data_EntityServer_INCLUDED
