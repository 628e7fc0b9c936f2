//
// DatabaseSupport.h
//
// What the members of Database share: the sessions, the failure log, all-or-nothing writes and the
// statement helpers.
//

#ifndef ZT_TovakWeb_DatabaseSupport_INCLUDED
#define ZT_TovakWeb_DatabaseSupport_INCLUDED

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbAtomicWrite.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Extraction.h>
#include <Poco/Data/Statement.h>
#include <Poco/Dynamic/Var.h>
#include <Poco/Exception.h>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace DatabaseSupport {

using SessionPtr = std::shared_ptr<ZT::Utility::Data::TulDbSession>;
using SessionGetter = SessionPtr (*)();

SessionPtr mainSession();
	/// The main session (not owned); std::runtime_error when the database is not open.

SessionPtr loraWanSession();
	/// The LoRaWAN network server's session, held for as long as the caller keeps it;
	/// std::runtime_error when it is not open.

void logFailure(const std::string& text, const char* file, int line);

void noteStorageFailure(const Poco::Exception& failure);
	/// A statement of the web service failed: when the failure comes of the database's storage (TulDbSession::
	/// failedForStorage), the main session enters its storage fault, so that the writes that follow are refused
	/// for it and the answers say so.

bool authSettingWritten(bool written);
	/// To be called after every write of a tk_auth_* table, whatever its outcome: the request checks
	/// forget the settings and tokens they keep (AuthCache). Returns written.
	/// Writes log entry 3040 with the text, the source file (from the library's directory on) and the
	/// line; without a log system nothing is written.

std::vector<std::string> filterWords(const std::string& filter);
	/// The words of a filter option: the segments between blanks, without empty segments.

class NoSuchRow: public std::runtime_error
	/// What noSuchRow() throws: the client named a row that is not there. It is answered "not found" and is no
	/// failure of the database.
{
public:
	using std::runtime_error::runtime_error;
};

template <class Body>
bool guarded(const char* file, int line, Body&& body)
	/// Runs body; a std::exception is logged as failure of the member at file and line and gives false. A
	/// NoSuchRow gives false and is not logged.
{
	try
	{
		body();
		return true;
	}
	catch (const NoSuchRow&)
	{
		return false;
	}
	catch (const Poco::Exception& exc)
	{
		logFailure(exc.what(), file, line);
		noteStorageFailure(exc);
		return false;
	}
	catch (const std::exception& exc)
	{
		logFailure(exc.what(), file, line);
		return false;
	}
}

using AtomicWrite = ZT::Utility::Data::TulDbAtomicWrite;
	/// The writes made while it lives succeed or fail together.

template <class Body>
bool written(SessionGetter getSession, const char* file, int line, Body&& body)
	/// Runs body, the statements of one write of a request, like guarded(), under one savepoint of the session
	/// (AtomicWrite): they are kept together when body succeeds and undone alone when it fails. A write answered
	/// as failed leaves nothing behind in a transaction that others keep open (the grouped commit of BACnet
	/// writes, a client's save bracket), and their changes in it stay. Outside a save, a write answered as done
	/// is on disk. A write that starts while the database's file system lacks the space for a commit is refused
	/// from its first statement on.
{
	return guarded(file, line, [&]
	{
		const SessionPtr session = getSession();
		// A write of a client is held with the others of its configuration save, while one is open.
		AtomicWrite write(*session, AtomicWrite::Origin::client);
		body();
		write.commit();
	});
}

void keepingReferences(ZT::Utility::Data::TulDbSession& session, const std::function<void()>& remove);
	/// Runs remove (a delete) under a savepoint and keeps what it did only when it left no row naming a row
	/// that is gone, the rows its deletes cascaded to included; otherwise rolls it back and throws, naming
	/// the references (Database::takeDeleteRefusal() hands them to the reply).

void refuseDelete(const std::string& why);
	/// Inside remove of keepingReferences: throws, so that the delete is rolled back and refused with why.

void noSuchRow(const std::string& what);
	/// Marks the calling thread's last write as one that named no row (Database::takeNoSuchRow() hands it to
	/// the reply) and throws, so that the write is a failure.

void clearNoSuchRow();
	/// Forgets the mark of an earlier write of the calling thread.

template <class... Values>
void bindAll(Poco::Data::Statement& statement, const Values&... values)
	/// Binds copies of the values to the statement's parameters, in order.
{
	(statement.addBind(Poco::Data::Keywords::bind(values)), ...);
}

template <class Each>
void forEachRow(Poco::Data::Statement& statement, Each&& each)
	/// Executes the statement one row at a time (its into() variables take one row per step) and
	/// calls each() after every step that delivered a row.
{
	statement, Poco::Data::Keywords::limit(1);
	while (!statement.done())
	{
		if (statement.execute() == 0)
			break;
		each();
	}
}

struct ListQuery
	/// The condition of one list read: SQL text of the program's own, with every value bound.
{
	std::string where;
		/// The condition, "" for every row.
	std::vector<Poco::Dynamic::Var> values;
		/// Bound in order to the "?" of where.
	std::string orderBy;
		/// An ordering after the row class's own, "" for none.
	bool selectsNothing = false;
		/// The read is known to find no row: no statement runs.
	std::string refusal;
		/// Why the filter cannot be applied: the read fails with this text and no statement runs.
};

template <class Row>
bool listRows(SessionGetter getSession, std::vector<Row>& rows, const ListQuery& query, const char* file, int line)
	/// Fills rows with the rows of Row's class that the query selects, each a copy of one prototype
	/// (Row(false)) whose columns are read from the result; a NULL keeps the prototype's value. The
	/// extraction empties rows before the statement runs. A failure (a refused filter among them) is
	/// logged at file and line and gives false; rows then hold what was read before it. The spare
	/// capacity of rows is released in every case.
{
	bool read = true;
	if (query.selectsNothing || !query.refusal.empty())
	{
		rows.clear();
		if (!query.refusal.empty())
		{
			logFailure(query.refusal, file, line);
			read = false;
		}
	}
	else
	{
		read = guarded(file, line, [&]
		{
			const SessionPtr session = getSession();
			ZT::Utility::Data::EntityServer server(session.get(), query.orderBy.empty() ? nullptr : &query.orderBy);
			server.extraWhere = query.where;
			server.extraWhereValues = query.values;
			Row prototype(false);
			server.selectRows(rows, prototype);
		});
	}
	try
	{
		rows.shrink_to_fit();
	}
	catch (const std::bad_alloc&)
	{
		// Keeping the spare capacity is harmless.
	}
	return read;
}

template <class... Values>
bool runStatement(SessionGetter getSession, const char* sql, const char* file, int line, const Values&... values)
	/// Runs the statement once, as one write, with the values bound in order; false after a failure (logged).
{
	return written(getSession, file, line, [&]
	{
		const SessionPtr session = getSession();
		Poco::Data::Statement statement(*session);
		statement << sql;
		bindAll(statement, values...);
		statement.execute();
	});
}

template <class T, class... Values>
T lookup(T value, bool logs, const char* sql, const char* file, int line, const Values&... values)
	/// The one value that the statement on the main session selects with the values bound in order:
	/// value when no row matches, T() for NULL. A second row is a failure, after which the value of
	/// the first row is returned; failures are logged when logs is set.
{
	try
	{
		const SessionPtr session = mainSession();
		ZT::Utility::Data::EntityServer server(session.get());
		server.extraWhereValues = {Poco::Dynamic::Var(values)...};
		int rows = 0;
		server.readEach(sql, [&](const Poco::Data::AbstractExtractor::Ptr& extractor)
		{
			if (++rows > 1)
				throw Poco::Data::ExtractException("More than one row where one value was read", sql);
			Poco::Data::TypeHandler<T>::extract(0, value, T(), extractor);
		});
	}
	catch (const std::exception& exc)
	{
		if (logs)
			logFailure(exc.what(), file, line);
	}
	return value;
}

template <class... Values>
bool exists(const char* sql, const char* file, int line, const Values&... values)
	/// The statement on the main session selects a row; false after a failure (logged).
{
	bool found = false;
	guarded(file, line, [&]
	{
		const SessionPtr session = mainSession();
		ZT::Utility::Data::EntityServer server(session.get());
		server.extraWhereValues = {Poco::Dynamic::Var(values)...};
		found = server.readEach(sql, [](const Poco::Data::AbstractExtractor::Ptr&) {}) > 0;
	});
	return found;
}

} } } } // namespace ZT::TovakWeb::BACnetWS::DatabaseSupport

#endif // ZT_TovakWeb_DatabaseSupport_INCLUDED
