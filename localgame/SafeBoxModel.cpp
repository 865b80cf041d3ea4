/*
 * Keeps each user's silver in two amounts, carried and boxed, and moves it between them on
 * request. Requests come in through Answer, which takes the lock, lets a scripted reply go first
 * and otherwise builds the reply itself or through Save and Take. A successful move carries its
 * silver change as a follow-up of the reply. The maps share one mutex that is not recursive, so
 * code already holding it must not call the methods that lock it.
 */
#include "localgame/SafeBoxModel.h"

namespace localgame {

namespace {

constexpr uint32_t kNoPassword = 60000, kWrongAnswer = 1011, kLocked = 60029, kTooMuch = 60005;
// The silver notice's kinds: 1 taken from the box, 2 saved into it.
constexpr uint32_t kTakeKind = 1, kSaveKind = 2;

ScriptedReply Reply(uint32_t code, std::vector<uint8_t> data = {}) {
    ScriptedReply reply;
    reply.code = code;
    reply.data = std::move(data);
    return reply;
}

} // namespace

// Clearing the count here is the only way out of a lock, since Take refuses a locked user before
// it looks at his answer.
void SafeBoxModel::SetAccount(uint32_t user, const SafeBoxAccount& account) {
    std::lock_guard<std::mutex> guard(lock_);
    accounts_[user] = account;
    wrongAnswers_[user] = 0;
}

bool SafeBoxModel::SetCarried(uint32_t user, int32_t chair, int32_t carried, int32_t baseSilver) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = accounts_.find(user);
    if (found == accounts_.end()) return false;
    found->second.chair = chair;
    found->second.carried = carried;
    found->second.baseSilver = baseSilver;
    return true;
}

// Hands out a copy; an unknown user gets a default account, and no entry is made for him.
SafeBoxAccount SafeBoxModel::Account(uint32_t user) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = accounts_.find(user);
    return found != accounts_.end() ? found->second : SafeBoxAccount{};
}

void SafeBoxModel::ScriptNext(uint32_t requestId, uint32_t code, std::vector<uint32_t> words) {
    PayloadBuilder data;
    for (size_t i = 0; i < words.size(); ++i) data.Word(4 * i, words[i]);
    std::lock_guard<std::mutex> guard(lock_);
    scripted_[requestId].push_back(Reply(code, data.Bytes()));
}

std::vector<SafeBoxMove> SafeBoxModel::Moves() const {
    std::lock_guard<std::mutex> guard(lock_);
    return moves_;
}

// Password 12345678 with factor 123456789 gives 12345 + 6789 + 1234 + 5678 = 26046. Only digits
// may be passed, as stoi throws on a piece that does not start with a number.
int32_t SafeBoxModel::ExpectedAnswer(const std::string& digits, int32_t factor) {
    // The password in pieces of four digits from the left (the last piece
    // shorter), each read as a number; the factor adds its high and low parts.
    int32_t answer = factor / 10000 + factor % 10000;
    for (size_t at = 0; at < digits.size(); at += 4) answer += std::stoi(digits.substr(at, 4));
    return answer;
}

void SafeBoxModel::ServeOn(GameServer& server) {
    // The handler holds a bare pointer to this model, which must therefore outlive the handler's
    // use.
    server.SetRequestHandler([this](const WireMessage& request) { return Answer(request); });
}

std::optional<ScriptedReply> SafeBoxModel::Answer(const WireMessage& request) {
    const uint32_t id = request.MessageId();
    if (id < SAFE_BOX_QUERY || id > SAFE_BOX_PASSWORD_QUERY) return std::nullopt;
    const auto user = uint32_t(PayloadInt(request.data, 0));
    const int32_t amount = PayloadInt(request.data, 20), answer = PayloadInt(request.data, 24);
    std::lock_guard<std::mutex> guard(lock_);
    // A user not seen before gets an empty account here, without password or silver, so SetCarried
    // succeeds for him afterwards.
    SafeBoxAccount& account = accounts_[user];
    const bool move = id == SAFE_BOX_SAVE || id == SAFE_BOX_TAKE;
    ScriptedReply reply;
    // A scripted reply replaces the model's work entirely: no silver moves and no wrong answer is
    // counted.
    if (auto& queue = scripted_[id]; !queue.empty()) {
        reply = queue.front();
        queue.pop_front();
    } else if (id == SAFE_BOX_QUERY) {
        reply = Reply(REPLY_SUCCESS, PayloadBuilder(32).Word(4, uint32_t(account.balance)).Word(8, uint32_t(account.factor)).Bytes());
    } else if (id == SAFE_BOX_PASSWORD_QUERY) {
        // The factor stands at byte 4 here but at byte 8 in the balance query's reply, where the
        // balance comes first.
        reply = account.password.empty() ? Reply(kNoPassword)
                                         : Reply(REPLY_SUCCESS, PayloadBuilder(24).Word(4, uint32_t(account.factor)).Bytes());
    } else if (id == SAFE_BOX_SAVE) {
        reply = Save(account, user, amount);
    } else {
        reply = Take(account, user, amount, answer);
    }
    // Logged last because the code is known only now; refused and scripted moves are logged too.
    if (move) moves_.push_back({id, user, amount, answer, uint32_t(PayloadInt(request.data, 84)), reply.code});
    return reply;
}

ScriptedReply SafeBoxModel::Save(SafeBoxAccount& account, uint32_t user, int32_t amount) {
    // Zero and negative amounts are refused with the same code, or a negative save would work as a
    // take.
    if (amount <= 0 || amount > account.carried) return Reply(kTooMuch);
    account.carried -= amount;
    account.balance += amount;
    ScriptedReply reply = Reply(REPLY_SUCCESS);
    reply.followUps.emplace_back(SILVER_CHANGED, SilverRecord(user, account, kSaveKind, amount));
    return reply;
}

ScriptedReply SafeBoxModel::Take(SafeBoxAccount& account, uint32_t user, int32_t amount, int32_t answer) {
    int& wrong = wrongAnswers_[user];
    if (!account.password.empty()) {
        if (wrong >= lockAfter_) return Reply(kLocked);
        if (answer != ExpectedAnswer(account.password, account.factor)) {
            // With lockAfter_ 3 the first two wrong answers get kWrongAnswer and the third
            // kLocked; from then on even the right answer is refused.
            return Reply(++wrong >= lockAfter_ ? kLocked : kWrongAnswer);
        }
        // Reset before the amount is checked, so a right answer ends the row even when the take is
        // then refused.
        wrong = 0;
    }
    if (amount <= 0 || amount > account.balance) return Reply(kTooMuch);
    account.balance -= amount;
    account.carried += amount;
    ScriptedReply reply = Reply(REPLY_SUCCESS);
    reply.followUps.emplace_back(SILVER_CHANGED, SilverRecord(user, account, kTakeKind, amount));
    return reply;
}

std::vector<uint8_t> SafeBoxModel::SilverRecord(uint32_t user, const SafeBoxAccount& account, uint32_t kind,
                                                int32_t amount) {
    // Save and Take call this after changing the account, so the carried silver is the new total.
    // The amount is positive both ways; the kind tells the direction.
    return PayloadBuilder(24)
        .Word(0, user)
        .Word(4, uint32_t(account.chair))
        .Word(8, kind)
        .Word(12, uint32_t(amount))
        .Word(16, uint32_t(account.carried))
        .Word(20, uint32_t(account.baseSilver))
        .Bytes();
}

} // namespace localgame
