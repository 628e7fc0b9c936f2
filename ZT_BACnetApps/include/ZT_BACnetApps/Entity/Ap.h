//
// Ap.h
//
// The common base of the app configuration rows.
//

#ifndef ZT_BACnetApps_Entity_Ap_INCLUDED
#define ZT_BACnetApps_Entity_Ap_INCLUDED

#include "ZT_Utility/Data/Entity.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Dynamic/Var.h>

#include <string>
#include <vector>

namespace ZT {
namespace Apps {
namespace Entity {

class Ap: public ZT::Utility::Data::Entity
	/// The base of every row of the ap_ tables (apps, their properties and instances, the
	/// watchdog). Column 0 of every table is its AUTOINCREMENT key.
{
public:
	explicit Ap(bool isNew);
		/// A row of one column holding a fresh temporary key; a new row is marked new.

	~Ap() override;

	template <class Target>
	static int select(Target& target, ZT::Utility::Data::Entity& prototype, ZT::Utility::Data::EntityServer& server);
		/// Runs the server's SELECT for the class of prototype on the server's session, reading
		/// into target (a row, or a map of rows stored under their keys). Returns the rows read.

	template <class Row>
	static int selectRow(Row& row, ZT::Utility::Data::EntityServer& server);
		/// Reads the row that the server's extra condition selects into row; when one was read the
		/// row's status word becomes 0. Returns the rows read.

	template <class Row>
	static int retrieveByKey(Row& row, int key, ZT::Utility::Data::EntityServer& server);
		/// Gives the server the condition "<key column>=?" with the key bound (both stay with the
		/// server), then selectRow().

protected:
	void storeKey(int key, bool markModified);
		/// Stores the key as the row's key and in column 0 (marked modified with markModified
		/// when it changes).
};

//
// inlines
//

template <class Target>
int Ap::select(Target& target, ZT::Utility::Data::Entity& prototype, ZT::Utility::Data::EntityServer& server)
{
	ZT::Utility::Data::TulDbSession* pSession = server.getSession();
	poco_check_ptr(pSession);
	Poco::Data::Statement statement(*pSession);
	statement << server.getSelectString(prototype), Poco::Data::Keywords::into(target);
	return server.sqlSelectAndExecute(statement);
}

template <class Row>
int Ap::selectRow(Row& row, ZT::Utility::Data::EntityServer& server)
{
	const int rows = select(row, row, server);
	if (rows > 0)
		row.status = 0;
	return rows;
}

template <class Row>
int Ap::retrieveByKey(Row& row, int key, ZT::Utility::Data::EntityServer& server)
{
	server.extraWhere = row.getColName(0) + "=?";
	server.extraWhereValues.assign(1, Poco::Dynamic::Var(key));
	return selectRow(row, server);
}

} } } // namespace ZT::Apps::Entity

#endif // ZT_BACnetApps_Entity_Ap_INCLUDED
