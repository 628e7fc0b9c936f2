//
// LineFileConfiguration.cpp
//

#include "WS/LineFileConfiguration.h"

#include "WS/FileTransaction.h"
#include "WS/SystemFiles.h"
#include "WS/WebLog.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/String.h>

#include <set>
#include <sstream>

using ZT::Utility::Message2;

namespace ZT {
namespace TovakWeb {

namespace
{
	// Models a text file as two sorted maps, key name to value and line key to key name. Loading
	// reads the file as a whole and calls the subclass's parseLine() once per entry, which stores
	// its result through record(). Saving walks the line map and looks up each value in the key
	// map, so a removed key vanishes from the output and a key without a line record is not
	// written. Files are replaced through a FileTransaction, and _unreadable, set while loading,
	// blocks a rewrite of the model's own file.
	const unsigned int DEF_FILE_NOT_READABLE = 3035;
	const unsigned int DEF_FILE_MISSING = 3036;
	const unsigned int DEF_FILE_NOT_WRITABLE = 3037;

	bool isWhite(char c)
	{
		// A fixed set instead of std::isspace(), so the result does not depend on the locale and a
		// negative char does no harm.
		return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
	}
}


LineFileConfiguration::LineFileConfiguration(const char* source, bool editable, int firstEntry, bool throwOnBadStream):
	_counter(0),
	_noLinks(false),
	_source(source),
	_editable(editable),
	_firstEntry(firstEntry),
	_throwOnBadStream(throwOnBadStream),
	_unreadable(false)
{
}


LineFileConfiguration::~LineFileConfiguration()
{
}


void LineFileConfiguration::openDefault(const std::string& path)
{
	// Kept even when the file is missing or unreadable, since addTo() and the log entry of save()
	// need it.
	_path = path;
	Poco::File file(path);
	if (!file.exists())
	{
		writeLog(Message2(DEF_FILE_MISSING, path, _source, __LINE__));
		return;
	}
	if (file.isDirectory() || !file.canRead())
	{
		// The model stays empty, and this flag makes addTo() refuse to replace the file with that
		// emptiness.
		_unreadable = true;
		writeLog(Message2(DEF_FILE_NOT_READABLE, path, _source, __LINE__));
		return;
	}
	load(path);
}


void LineFileConfiguration::openPath(const std::string& path)
{
	_path = path;
	load(path);
}


void LineFileConfiguration::load(const std::string& path)
{
	std::string text;
	if (!SystemFiles::readText(path, text, _source))
	{
		// Just a file that exists is marked; a missing one holds nothing that a later save could
		// destroy.
		_unreadable = Poco::File(path).exists();
		if (_throwOnBadStream)
			throw Poco::OpenFileException(path);
		return;
	}
	_unreadable = false;
	std::istringstream in(text);
	load(in);
}


void LineFileConfiguration::load(std::istream& in)
{
	_keys.clear();
	_lines.clear();
	_section.clear();
	_counter = _firstEntry;
	// parseLine() must consume input or bring the stream to its end, or this loop does not finish.
	// The number rises with each call, even one that records nothing.
	while (in.good())
	{
		parseLine(in, _counter);
		++_counter;
	}
}


void LineFileConfiguration::addTo(FileTransaction& transaction) const
{
	// All refusals come before the text is built and added, so a refused model leaves the
	// transaction as it was.
	if (_path.empty())
		throw Poco::FileNotFoundException("the model has no file");
	if (_unreadable)
		throw Poco::FileAccessDeniedException("could not be read, so it is not rewritten", _path);
	if (_noLinks)
		SystemFiles::refuseLink(_path);
	std::ostringstream out;
	save(out);
	transaction.add(_path, out.str());
}


void LineFileConfiguration::save() const
{
	FileTransaction transaction;
	// Outside the try, so that a refusal by addTo() is not logged as a failed write.
	addTo(transaction);
	try
	{
		transaction.commit();
	}
	catch (const Poco::FileNotFoundException&)
	{
		// Passed on without the log entry that the next handler writes; it must stand first, as
		// Poco::Exception would catch it too.
		throw;
	}
	catch (const Poco::Exception&)
	{
		writeLog(Message2(DEF_FILE_NOT_WRITABLE, _path, _source, __LINE__));
		throw;
	}
}


void LineFileConfiguration::save(const std::string& path) const
{
	// Neither _path nor _unreadable is consulted here, so a model without a file of its own can be
	// written as well.
	std::ostringstream out;
	save(out);
	FileTransaction transaction;
	transaction.add(path, out.str(), true);
	try
	{
		transaction.commit();
	}
	catch (const Poco::Exception&)
	{
		writeLog(Message2(DEF_FILE_NOT_WRITABLE, path, _source, __LINE__));
		throw;
	}
}


void LineFileConfiguration::save(std::ostream& out) const
{
	for (const Map::value_type& line: _lines)
	{
		Map::const_iterator key = _keys.find(line.second);
		if (key != _keys.end())
			writeEntry(out, key->first, key->second);
	}
}


void LineFileConfiguration::writeEntry(std::ostream& out, const std::string& keyName, const std::string& value) const
{
	// "comment.3" is cut to "comment", which marks an entry whose value is the complete line.
	std::string first = keyName.substr(0, keyName.find('.'));
	if (first == "comment")
		out << value << '\n';
	else
		out << first << '=' << value << '\n';
}


LineFileConfiguration::Map::const_iterator LineFileConfiguration::begin() const
{
	// An editable model yields pairs of line key and key name, a read-only one pairs of key name
	// and value. end() must choose the same map.
	return _editable ? _lines.begin() : _keys.begin();
}


LineFileConfiguration::Map::const_iterator LineFileConfiguration::end() const
{
	return _editable ? _lines.end() : _keys.end();
}


std::string LineFileConfiguration::lineKey(int entry)
{
	// The line map sorts its keys as text, so the zeros are needed to put entry 9 ("009") before
	// entry 10 ("010").
	std::string key = std::to_string(entry);
	if (entry < 10)
		return "00" + key;
	if (entry < 100)
		return "0" + key;
	return key;
}


bool LineFileConfiguration::skipWhiteSpace(std::istream& in, char& first)
{
	char c;
	// Line feeds count as white space, so this also runs across blank lines to the next entry.
	while (in.get(c))
	{
		if (!isWhite(c))
		{
			first = c;
			return true;
		}
	}
	return false;
}


std::string LineFileConfiguration::readRestOfLine(std::istream& in)
{
	std::string rest;
	std::getline(in, rest);
	return rest;
}


void LineFileConfiguration::record(int entry, const std::string& keyName, const std::string& value)
{
	// A key name that occurs again replaces the earlier value, while each entry gets its own line
	// record.
	_keys[keyName] = value;
	if (_editable)
		_lines[lineKey(entry)] = keyName;
}


std::string LineFileConfiguration::lineKeyAfter(const std::string& previous) const
{
	std::string key = previous.empty() ? std::string("000") : previous + "a";
	// A second line added after "003" finds "003a" taken and gets "003aa", so it lands behind the
	// first one.
	while (_lines.count(key))
		key += "a";
	return key;
}


bool LineFileConfiguration::hasLine(const std::string& keyName) const
{
	for (const Map::value_type& line: _lines)
	{
		if (line.second == keyName)
			return true;
	}
	return false;
}


bool LineFileConfiguration::getRaw(const std::string& key, std::string& value) const
{
	Map::const_iterator it = _keys.find(key);
	if (it == _keys.end())
		return false;
	value = it->second;
	return true;
}


void LineFileConfiguration::setRaw(const std::string& key, const std::string& value)
{
	// Changes the key map alone. A key that is new to the file also needs a line record, which
	// hasLine() can check, before save() writes it.
	_keys[key] = value;
}


void LineFileConfiguration::enumerate(const std::string& key, Keys& range) const
{
	// The dot in the prefix keeps "net" from matching "network.x". For key "a", the entries
	// "a.b.c" and "a.b.d" yield "b" once, and an empty key yields the top-level names.
	const std::string prefix = key.empty() ? std::string() : key + ".";
	std::set<std::string> seen;
	for (const Map::value_type& entry: _keys)
	{
		if (entry.first.size() < prefix.size() || Poco::icompare(entry.first.substr(0, prefix.size()), prefix) != 0)
			continue;
		std::string rest = entry.first.substr(prefix.size());
		std::string piece = rest.substr(0, rest.find('.'));
		if (seen.insert(piece).second)
			range.push_back(piece);
	}
}


void LineFileConfiguration::removeRaw(const std::string& key)
{
	for (Map::iterator it = _keys.begin(); it != _keys.end();)
	{
		// Key "net" removes "net" and "net.x" in any letter case but not "network", and an empty
		// key removes everything. The line records stay, and save() skips those whose key is gone.
		bool match = key.empty() || Poco::icompare(it->first, key) == 0 ||
			(it->first.size() > key.size() && Poco::icompare(it->first.substr(0, key.size() + 1), key + ".") == 0);
		if (match)
			it = _keys.erase(it);
		else
			++it;
	}
}


} } // namespace ZT::TovakWeb
