#pragma once

#include <QString>

#include <optional>

namespace quarvel::settings {

// Why a stored value cannot be used as it stands.
struct SettingProblem
{
    enum class Cause
    {
        UnreadableValue, // a value no reader understands: an unknown word, a port of 99999999999
        DamagedVault     // the key that protects the passwords is damaged, foreign or gone
    };
    Cause cause = Cause::UnreadableValue;
    QString file;   // the settings file, or the vault's key file
    QString reason; // in a person's words, bounded in length

    // "file: reason".
    QString describe() const;
};

// A value as read from the store: the default where the problem says why
// the stored one could not be used.
template <typename T> struct Reading
{
    T value;
    std::optional<SettingProblem> problem;
};

// The first problem of several readings, which a reader reports.
class FirstProblem
{
public:
    template <typename T> T take(Reading<T> reading)
    {
        if (reading.problem && !m_problem)
            m_problem = std::move(reading.problem);
        return std::move(reading.value);
    }
    const std::optional<SettingProblem>& problem() const { return m_problem; }

private:
    std::optional<SettingProblem> m_problem;
};

// A stored text as a message may quote it: control characters shown as "?",
// and at most a short line of it.
QString quotedValue(const QString& stored);

} // namespace quarvel::settings
