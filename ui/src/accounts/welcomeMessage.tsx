// The message shown once an account exists. Paragraph 3 uses typographic apostrophes on purpose.
export function WelcomeMessage({ siteUrl }: { siteUrl: string }) {
  return (
    <div className="space-y-3" data-testid="welcome-message">
      <p>
        🎉 <strong>Welcome to the Quorel family!</strong> 🎉
        <br />
        We're truly excited to have you with us :)
      </p>
      <p>
        Your account has been created successfully! We've sent a verification link and your
        personalized <strong>Quorel Certificate</strong> is waiting for you at {siteUrl}.
        <br />
        Please verify your account before signing in.
      </p>
      <p>
        Your certificate isn’t just a badge - it’s proof that you value <strong>innovation</strong>,{" "}
        <strong>trust</strong>, and <strong>smart technology</strong>.
      </p>
      <p>
        Thanks for joining us. <strong>The future looks better with you in it.</strong>
      </p>
    </div>
  );
}
