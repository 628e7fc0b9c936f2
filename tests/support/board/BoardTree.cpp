//
// BoardTree.cpp
//

#include "BoardTree.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ZT {
namespace Test {

namespace
{
	// Every variable the constructor sets must be listed here, because the destructor restores
	// these names and no others.
	const char* const VARIABLES[] = {"TOVAK_SYSTEM_ROOT", "TOVAK_SCRIPTS", "PATH", "ZT_NETCFG_CALLS", "ZT_NETCFG_CANNED"};

	const char* const FAKE_PROGRAMS[] = {"ifup", "wpa_action", "resolvconf", "date"};

	// Paths are relative to the tree's scripts folder. All end in ".sh", the suffix collect()
	// skips, so the fakes stay out of files().
	const char* const FAKE_SCRIPTS[] = {"general/zt_base_functions.sh", "network/zt_restart_router.sh",
		"network/zt_check_interfaces.sh", "wifi/zt_check_hostapd_state.sh", "wifi/zt_check_wifi_states.sh",
		"modem/zt_check_modem_state.sh"};

	// Records the call as the board would see it and prints the canned output of its name.
	const char* const FAKE_BODY =
		"#!/bin/bash\n"
		"name=\"$0\"\n"
		"case \"$name\" in \"$TOVAK_SCRIPTS\"*) name=\"\\$TOVAK_SCRIPTS/${name#\"$TOVAK_SCRIPTS\"}\";; *) name=\"${name##*/}\";; esac\n"
		"echo \"$name${*:+ $*}\" >> \"$ZT_NETCFG_CALLS\"\n"
		"canned=\"$ZT_NETCFG_CANNED/${0##*/}${*:+ $*}\"\n"
		"[ -f \"$canned\" ] || canned=\"$ZT_NETCFG_CANNED/${0##*/}\"\n"
		"[ -f \"$canned\" ] && cat \"$canned\"\n"
		"status=\"$ZT_NETCFG_CANNED/${0##*/}.status\"\n"
		"[ -f \"$status\" ] && exit \"$(cat \"$status\")\"\n"
		"exit 0\n";

	// Copies names and contents but no permission bits, which is why the constructor makes the
	// fakes executable itself.
	void copyTree(const Poco::File& from, const std::string& to)
	{
		Poco::File(to).createDirectories();
		for (Poco::DirectoryIterator it(from), end; it != end; ++it)
		{
			std::string target = to + "/" + it.name();
			if (it->isDirectory())
				copyTree(*it, target);
			else
				BoardTree::writeFile(target, BoardTree::readFile(it->path()));
		}
	}

	// Walks one folder recursively and keys each entry by its path below base, such as
	// "root/etc/crontab". An entry that lstat cannot read is skipped.
	void collect(const std::string& base, const std::string& relative, std::map<std::string, std::string>& files)
	{
		const std::string dir = base + "/" + relative;
		for (Poco::DirectoryIterator it(dir), end; it != end; ++it)
		{
			const std::string name = relative + "/" + it.name();
			// lstat describes the link itself; stat would follow it and record the target's
			// content instead.
			struct stat info;
			if (::lstat(it->path().c_str(), &info) != 0)
				continue;
			if (S_ISLNK(info.st_mode))
			{
				if (name == "root/usr/share/zoneinfo")
					continue;
				char target[4096];
				// readlink adds no terminating zero, so the string is built from the returned
				// length; a failed call gives a bare "-> ".
				ssize_t n = ::readlink(it->path().c_str(), target, sizeof(target));
				files[name] = "-> " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
			}
			else if (S_ISDIR(info.st_mode))
				collect(base, name, files);
			else if (S_ISREG(info.st_mode) && name.size() > 3 && name.compare(name.size() - 3, 3, ".sh") != 0)
				files[name] = BoardTree::readFile(it->path());
		}
	}
}


BoardTree::BoardTree()
{
	// mkdtemp writes the generated name over the X's, so this must be a writable array and not a
	// pointer to a literal.
	char pattern[] = "/tmp/zt-board-XXXXXX";
	if (!::mkdtemp(pattern))
		throw std::runtime_error("no temporary directory");
	_dir = pattern;
	// The copy comes before the fakes are written, so that a fake replaces a board script of the
	// same path.
	copyTree(Poco::File(dataDir() + "/board"), _dir);
	Poco::File(path("root/etc/network/interfaces.d")).createDirectories();
	Poco::File(path("root/usr/share")).createDirectories();
	Poco::File(path("bin")).createDirectories();
	Poco::File(path("canned")).createDirectories();
	::symlink("/usr/share/zoneinfo", path("root/usr/share/zoneinfo").c_str());
	::symlink("/usr/share/zoneinfo/Europe/Berlin", path("root/etc/localtime").c_str());
	for (const char* program: FAKE_PROGRAMS)
	{
		writeFile(path("bin/") + program, FAKE_BODY);
		::chmod(path(std::string("bin/") + program).c_str(), 0755);
	}
	for (const char* script: FAKE_SCRIPTS)
	{
		// The folders of the fake scripts hold nothing else, so the copied board may lack them.
		Poco::File(Poco::Path(path("scripts/") + script).parent()).createDirectories();
		writeFile(path("scripts/") + script, FAKE_BODY);
		::chmod(path(std::string("scripts/") + script).c_str(), 0755);
	}
	writeFile(path("calls.log"), "");

	// Saved before anything is set. A variable that was unset gets no entry, which tells the
	// destructor to unset it again rather than leave it empty.
	for (const char* variable: VARIABLES)
	{
		if (Poco::Environment::has(variable))
			_savedEnvironment[variable] = Poco::Environment::get(variable);
	}
	Poco::Environment::set("TOVAK_SYSTEM_ROOT", path("root"));
	// The fakes strip this value from their own path and put "$TOVAK_SCRIPTS/" in front; without
	// the trailing slash here the log would show two slashes.
	Poco::Environment::set("TOVAK_SCRIPTS", path("scripts") + "/");
	// The fakes' folder comes first to shadow the real programs, while the rest of PATH still
	// supplies tools the fakes call, such as cat.
	Poco::Environment::set("PATH", path("bin") + ":" + Poco::Environment::get("PATH", "/usr/bin:/bin"));
	Poco::Environment::set("ZT_NETCFG_CALLS", path("calls.log"));
	Poco::Environment::set("ZT_NETCFG_CANNED", path("canned"));
}


BoardTree::~BoardTree()
{
	for (const char* variable: VARIABLES)
	{
		std::map<std::string, std::string>::const_iterator saved = _savedEnvironment.find(variable);
		if (saved != _savedEnvironment.end())
			::setenv(variable, saved->second.c_str(), 1);
		else
			::unsetenv(variable);
	}
	// An exception must not leave the destructor, so a failed removal just leaves the folder
	// behind.
	try
	{
		Poco::File(_dir).remove(true);
	}
	catch (...)
	{
	}
}


std::string BoardTree::path(const std::string& relative) const
{
	return _dir + "/" + relative;
}


void BoardTree::canned(const std::string& program, const std::string& output)
{
	// The fake looks up its name with its arguments first, then its bare name: output for "ifup
	// eth0" wins over output for "ifup" when called with eth0.
	writeFile(path("canned/") + Poco::Path(program).getFileName(), output);
}


void BoardTree::exitStatus(const std::string& program, int status)
{
	// The fake looks the status up by bare name only, so it applies whatever the arguments are.
	writeFile(path("canned/") + Poco::Path(program).getFileName() + ".status", std::to_string(status) + "\n");
}


std::vector<std::string> BoardTree::calls() const
{
	std::vector<std::string> lines;
	// The log is read but not emptied, so each call returns everything recorded since
	// construction.
	std::istringstream in(readFile(path("calls.log")));
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}


std::map<std::string, std::string> BoardTree::files() const
{
	std::map<std::string, std::string> all;
	collect(_dir, "root", all);
	collect(_dir, "scripts", all);
	return all;
}


std::string BoardTree::dataDir()
{
	return std::string(ZT_SOURCE_DIR) + "/ZT_TovakWeb/tests/netcfg/data";
}


std::string BoardTree::readFile(const std::string& path)
{
	// A file that cannot be opened reads as an empty string, not as an error.
	std::ifstream in(path, std::ios::binary);
	std::ostringstream content;
	content << in.rdbuf();
	return content.str();
}


void BoardTree::writeFile(const std::string& path, const std::string& content)
{
	// Replaces earlier content. The parent folder must exist, since the stream creates only the
	// file.
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << content;
}


} } // namespace ZT::Test
