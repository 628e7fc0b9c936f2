// The property catalogue of a revised database against ASHRAE 135 clause 12 (tests/catalogue/clause12.txt), and
// a database in service revised to the same rows as a fresh one.
#include "SqlRows.h"
#include "TestSupport.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

using ZT::Test::sqlRows;

namespace {

// The heading line of one block in db/dbRevisions.sql. It has to match that line character for
// character, because scriptBeforeCatalogueBlock() cuts the script there and throws when it finds
// no such line.
const char* const CATALOGUE_BLOCK = "2026-12-17 06:00:00";

struct Expected
{
    // True for a property from an R clause, false for one from an O clause.
    bool required = false;
    std::string type; ///< data-type name with "[]" for an array, "{}" for a list
};

// Reading the file does not compare the two name collections, so a name can stand in writable
// without standing in properties.
struct ObjectExpectation
{
    std::string name;
    std::map<std::string, Expected> properties;
    std::set<std::string> writable;
};

/// The expectations file: the object types by number, and the properties whose writes may be refused.
struct Clause12
{
    std::map<int, ObjectExpectation> objects;
    // Applies across the object types, and lifts only the check on writes the object class takes:
    // a name in a type's writable set must still be writable.
    std::set<std::string> refused;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Works in two passes: the lines are first folded into statements, then the statements are
// interpreted in file order. A type must therefore be declared before a clause relies on it, and a
// set before a clause expands it. An unknown keyword, set or type throws.
Clause12 readClause12()
{
    const std::string path = ZT::Test::sourceDir() + "/tests/catalogue/clause12.txt";
    std::istringstream in(readFile(path));
    std::map<std::string, std::string> types;
    std::map<std::string, std::vector<std::string>> sets;
    Clause12 result;
    // A statement is a line at the margin or a clause ("  R ...") with the lines indented deeper below it.
    std::vector<std::pair<std::string, std::vector<std::string>>> statements;
    std::string line;
    while (std::getline(in, line))
    {
        // Without a '#', find() gives npos and substr() keeps the whole line. A line holding only
        // a comment ends up without tokens and is skipped.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> tokens{std::istream_iterator<std::string>(words), {}};
        if (tokens.empty())
            continue;
        // Spaces alone count as indentation, and four of them make a continuation. So "  R a b"
        // followed by "      c=REAL" becomes one statement R with the words a, b and c=REAL, while
        // a line indented by two starts a new statement.
        const size_t indent = line.find_first_not_of(' ');
        if (indent >= 4 && !statements.empty())
            statements.back().second.insert(statements.back().second.end(), tokens.begin(), tokens.end());
        else
            statements.emplace_back(tokens.front(), std::vector<std::string>(tokens.begin() + 1, tokens.end()));
    }
    // Sets are stored as written and opened only here, so a set may name other sets, which add()
    // follows recursively. With "set s a @t" and "set t b c", the word @s becomes a, b, c. Sets
    // must not refer to one another in a circle, as the recursion ends only at plain words.
    const auto expand = [&sets](const std::vector<std::string>& words) {
        std::vector<std::string> out;
        std::function<void(const std::string&)> add = [&](const std::string& word) {
            if (word[0] != '@')
                return out.push_back(word);
            const auto found = sets.find(word.substr(1));
            if (found == sets.end())
                throw std::runtime_error("clause12.txt: no set " + word);
            for (const auto& member : found->second)
                add(member);
        };
        for (const auto& word : words)
            add(word);
        return out;
    };
    // Stays null until the first object statement, so an R, O or W clause before it falls through
    // to the throw at the end of the chain.
    ObjectExpectation* current = nullptr;
    for (const auto& [keyword, words] : statements)
    {
        if (keyword == "type")
        {
            for (const auto& word : words)
                types[word.substr(0, word.find('='))] = word.substr(word.find('=') + 1);
        }
        else if (keyword == "set")
            sets[words.at(0)] = std::vector<std::string>(words.begin() + 1, words.end());
        else if (keyword == "refused")
            result.refused.insert(words.begin(), words.end());
        else if (keyword == "object")
        {
            current = &result.objects[std::stoi(words.at(0))];
            current->name = words.at(1);
        }
        else if (current && (keyword == "R" || keyword == "O"))
        {
            for (const auto& word : expand(words))
            {
                const std::string name = word.substr(0, word.find('='));
                Expected expected;
                expected.required = keyword == "R";
                // A type written on the word wins over the type table. For a name that was not
                // declared, types[name] yields an empty string, which the next check turns into an
                // error.
                expected.type = word.find('=') != std::string::npos ? word.substr(word.find('=') + 1) : types[name];
                if (expected.type.empty())
                    throw std::runtime_error("clause12.txt: no type for " + name);
                // emplace() leaves an existing entry alone and reports false, which catches a
                // property listed under both R and O or reached through two sets.
                if (!current->properties.emplace(name, expected).second)
                    throw std::runtime_error("clause12.txt: " + name + " twice in " + current->name);
            }
        }
        else if (current && keyword == "W")
        {
            for (const auto& word : expand(words))
                current->writable.insert(word);
        }
        else
            throw std::runtime_error("clause12.txt: unexpected " + keyword);
    }
    return result;
}

/// One catalogue row, as a revised database holds it.
struct Row
{
    // Read in two ways by the test: as a range, where 1 to 3 is required and 8 upwards
    // proprietary, and as bits, where the bit of value 2 means writable.
    int access;
    std::string type;
    // A bit field, of which the test uses the bit of value 2: the object class takes writes of
    // this property.
    int managed;
};

std::map<std::string, Row> catalogueOf(const std::string& path, int objectType)
{
    std::map<std::string, Row> rows;
    // The CASE appends the marks the expectations use, so an array of REAL reads "REAL[]". The
    // inner joins drop a catalogue row whose property or data type has no row of its own, and an
    // expected property then shows up as missing. A NULL code arrives as the text NULL, on which
    // std::stoi throws.
    for (const auto& row : sqlRows(path,
             "SELECT p.name, c.optional, d.name || CASE c.tag_structure WHEN 1 THEN '[]' WHEN 2 THEN '{}' ELSE '' END,"
             " c.managed_internally FROM bn_properties_in_object c"
             " JOIN bn_property_type p ON p.id_bn_property_type = c.id_bn_property_type"
             " JOIN bn_datatype d ON d.id_bn_datatype = c.id_bn_datatype"
             " WHERE c.id_bn_object_type = " + std::to_string(objectType)))
        rows[row[0]] = Row{std::stoi(row[1]), row[2], std::stoi(row[3])};
    return rows;
}

TEST(CatalogueClause12, ServedObjectTypesHaveTheStandardsPropertiesTypesAndWritableMarks)
{
    const Clause12 clause12 = readClause12();
    ZT::Test::TestDatabase db(false);

    // The served types are those the catalogue marks supported; the expectations cover each of them.
    std::set<int> supported;
    for (const auto& row : sqlRows(db.path(), "SELECT id_bn_object_type FROM bn_object_type WHERE supported <> 0"))
        supported.insert(std::stoi(row[0]));
    std::set<int> expected;
    for (const auto& object : clause12.objects)
        expected.insert(object.first);
    // A mismatch here does not end the test, so the properties are still compared type by type.
    EXPECT_EQ(supported, expected);

    for (const auto& [objectType, object] : clause12.objects)
    {
        SCOPED_TRACE(object.name);
        const auto rows = catalogueOf(db.path(), objectType);
        for (const auto& [name, property] : object.properties)
        {
            const auto found = rows.find(name);
            if (found == rows.end())
            {
                ADD_FAILURE() << name << " is missing";
                continue;
            }
            const int access = found->second.access;
            // Codes 1, 2 and 3 count as required, 0 and 4 upwards as not. A required property with
            // code 5 compares true with false and fails.
            EXPECT_EQ(property.required, access > 0 && access < 4) << name << " has access code " << access;
            EXPECT_EQ(property.type, found->second.type) << name;
        }
        for (const auto& [name, row] : rows)
        {
            if (row.access < 8) // proprietary properties are the vendor's own
            {
                EXPECT_TRUE(object.properties.count(name)) << name << " is no property of the type";
            }
            // The bit is set in codes 2, 3, 6 and 7 and clear in 1, 4 and 5. The checks work one
            // way only: a property that is writable beyond the expectations is accepted.
            const bool writable = (row.access & 2) != 0;
            if (object.writable.count(name))
            {
                EXPECT_TRUE(writable) << name << " must be writable";
            }
            // A write that the object class takes must pass the writable check first.
            if ((row.managed & 2) && !clause12.refused.count(name))
            {
                EXPECT_TRUE(writable) << name << " is written by the object class but not writable";
            }
        }
        // The loop above walks the catalogue's rows, so a writable name without a row would go
        // unnoticed there.
        for (const auto& name : object.writable)
            EXPECT_TRUE(rows.count(name)) << name << " is marked writable but missing";
    }
}

/// Every row of every table of the database, each table's rows sorted.
std::map<std::string, std::vector<std::vector<std::string>>> contentOf(const std::string& path)
{
    std::map<std::string, std::vector<std::vector<std::string>>> content;
    for (const auto& table : sqlRows(path, "SELECT name FROM sqlite_master WHERE type = 'table'"))
    {
        auto rows = sqlRows(path, "SELECT * FROM \"" + table[0] + "\"");
        // A SELECT without ORDER BY promises no order, so two databases compare only after
        // sorting. The key columns are part of each row, so the same data under other keys counts
        // as different.
        std::sort(rows.begin(), rows.end());
        content[table[0]] = std::move(rows);
    }
    return content;
}

/// The revision script as it was before the catalogue block: the text up to that block, its first line naming
/// the newest block left.
std::string scriptBeforeCatalogueBlock()
{
    const std::string script = readFile(ZT::Test::sourceDir() + "/db/dbRevisions.sql");
    // The newline in front lets only a whole line after the first match; the first line names the
    // newest block and does not open one.
    const size_t block = script.find(std::string("\n") + CATALOGUE_BLOCK + "\n");
    if (block == std::string::npos)
        throw std::runtime_error("no catalogue block in the revision script");
    // The extra character keeps the newline that ends the last line before the block.
    std::string before = script.substr(0, block + 1);
    std::string newest;
    std::istringstream lines(before.substr(before.find('\n') + 1));
    std::string line;
    // Knows a block heading by its shape: "2026-12-17 06:00:00" has 19 characters, with '2' at 0,
    // '-' at 4 and ':' at 13. The last match wins, so the blocks must stand in ascending order.
    while (std::getline(lines, line))
        if (line.size() == 19 && line[0] == '2' && line[4] == '-' && line[13] == ':')
            newest = line;
    return newest + before.substr(before.find('\n'));
}

class CatalogueRevision : public ::testing::Test
{
protected:
    /// A database revised with the script of before the catalogue block.
    std::string databaseInService()
    {
        const std::string path = dir.file("InService.db");
        ZT::Test::reviseWith(path, dir.write("dbRevisions-before.sql", scriptBeforeCatalogueBlock()));
        return path;
    }

    // Throws std::out_of_range through at() when the type has no such property, so no made-up key
    // gets into a test.
    static int catalogueKey(const std::string& path, int objectType, int property)
    {
        return std::stoi(sqlRows(path, "SELECT id_bn_properties_in_object FROM bn_properties_in_object WHERE"
                                       " id_bn_object_type = " + std::to_string(objectType) +
                                       " AND id_bn_property_type = " + std::to_string(property)).at(0).at(0));
    }

    ZT::Test::TempDir dir;
};

TEST_F(CatalogueRevision, DatabaseInServiceEndsWithTheRowsOfAFreshOne)
{
    const std::string inService = databaseInService();
    ZT::Test::reviseWith(inService, ZT::Test::sourceDir() + "/db/dbRevisions.sql");
    ZT::Test::TestDatabase fresh(false);

    const auto revised = contentOf(inService);
    const auto expected = contentOf(fresh.path());
    // An extra table in the revised database is caught only here, since the loop below looks up
    // just the fresh one's tables.
    ASSERT_EQ(revised.size(), expected.size());
    for (const auto& [table, rows] : expected)
    {
        ASSERT_TRUE(revised.count(table)) << table;
        EXPECT_TRUE(revised.at(table) == rows) << "table " << table << " differs";
    }
}

TEST_F(CatalogueRevision, ConfiguredValuesOfAPropertyTheTypeNoLongerHasGoWithIt)
{
    // Analog Value 7 configured before the revision, with a Fault_Parameters value (which the type no
    // longer has) beside its Present_Value.
    const std::string inService = databaseInService();
    // Both keys are read before the second revision, because the Fault_Parameters row is gone
    // afterwards and catalogueKey() would throw.
    const int faultParameters = catalogueKey(inService, 2, 358);
    const int presentValue = catalogueKey(inService, 2, 85);
    {
        // The braces end this session before reviseWith() opens another one on the same file.
        const auto session = ZT::Test::openSession(inService);
        // Parents are inserted before the rows that refer to them. Property row 2 has a value row
        // below it, so the revision has two levels to clear.
        ZT::Test::exec(*session,
            "INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'c', 1, 1);"
            "INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (1, 1, 1);"
            "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr)"
            " VALUES (1, 1, 2, 7);"
            "INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object,"
            " id_bn_properties_in_object, value) VALUES (1, 1, " + std::to_string(presentValue) + ", '21.5'),"
            " (2, 1, " + std::to_string(faultParameters) + ", 'A1B2');"
            "INSERT INTO bn_device_object_property_value (id_bn_device_object_property, sort, value)"
            " VALUES (2, 1, 'C3')");
    }
    ZT::Test::reviseWith(inService, ZT::Test::sourceDir() + "/db/dbRevisions.sql");

    // Reading the whole table shows both results at once: row 2 is gone, and row 1 kept its key,
    // its catalogue reference and its value.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1", std::to_string(presentValue), "21.5"}}),
              sqlRows(inService, "SELECT id_bn_device_object_property, id_bn_properties_in_object, value"
                                 " FROM bn_device_object_property"));
    EXPECT_TRUE(sqlRows(inService, "SELECT * FROM bn_device_object_property_value").empty());
    EXPECT_TRUE(sqlRows(inService, "SELECT * FROM bn_properties_in_object WHERE id_bn_properties_in_object = "
                                   + std::to_string(faultParameters)).empty());
    // The key of a row that stays is the one the configuration names.
    EXPECT_EQ(presentValue, catalogueKey(inService, 2, 85));
}

} // namespace
